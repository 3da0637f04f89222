// "plugin:shell|open": hands a web, mail or telephone address to the
// desktop's default handler (see open_target.h for what is refused).
#include <gio/gio.h>

#include "shell/base/gobject_ptr.h"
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
  std::unique_ptr<PendingOpen> pending = take_back<PendingOpen>(data);
  GUniquePtr<GError> error;
  if (g_app_info_launch_default_for_uri_finish(result, out_ptr(error))) return answer_json(pending->call, nullptr);
  answer_error(pending->call, "cannot open \"" + pending->target + "\": " + error_message(error, "no handler"));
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
    auto pending = std::make_unique<PendingOpen>(PendingOpen{std::move(call), target.value()});
    const std::string& uri = pending->target;
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched, hand_over(std::move(pending)));
  };
  return commands;
}

}  // namespace shell
