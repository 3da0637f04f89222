// "plugin:shell|open": hands a web, mail or telephone address to the
// desktop's default handler (see open_target.h for what is refused).
#include <gio/gio.h>

#include "shell/modules/module_args.h"
#include "shell/modules/service/open_target.h"
#include "shell/modules/service/service_modules.h"

namespace shell {
namespace {

struct PendingOpen {
  CommandInvocation call;
  std::string target;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) return answer_json(pending->call, nullptr);
  std::string text = error ? error->message : "no handler";
  if (error) g_error_free(error);
  answer_error(pending->call, "cannot open \"" + pending->target + "\": " + text);
}

}  // namespace

CommandMap shell_commands(App&) {
  CommandMap commands;
  commands["open"] = [](CommandInvocation& call) {
    Result<std::string> path = string_argument(call, "path");
    if (!path) return answer_error(call, path.error());
    Result<std::optional<std::string>> with = optional_string(call, "with");
    if (!with) return answer_error(call, with.error());
    // Naming the program to run would let a page start any program.
    if (with.value())
      return answer_error(call, "open refused: only the desktop's default handler is used, not a named program");
    Result<std::string> target = checked_open_target(path.value());
    if (!target) return answer_error(call, target.error());
    auto* pending = new PendingOpen{std::move(call), target.value()};  // owned by on_launched
    g_app_info_launch_default_for_uri_async(pending->target.c_str(), nullptr, nullptr, on_launched, pending);
  };
  return commands;
}

}  // namespace shell
