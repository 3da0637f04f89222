// "plugin:app|...": the application's identity, from the package description
// and the configuration.
#include <glib.h>
#include <sys/utsname.h>

#include "shell/base/gobject_ptr.h"
#include "shell/context/app_context.h"
#include "shell/context/semver.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/event_target.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

// The operating system's release ("12" on Debian 12), else the kernel's.
std::string os_release_version() {
  if (GUniquePtr<gchar> version{g_get_os_info(G_OS_INFO_KEY_VERSION_ID)}) return std::string(version.get());
  struct utsname name {};
  return uname(&name) == 0 ? std::string(name.release) : std::string();
}

}  // namespace

CommandMap app_commands(const AppContext& context) {
  CommandMap commands;
  commands["name"] = [&context](CommandInvocation& call) { answer_json(call, context.package.name); };
  commands["version"] = [&context](CommandInvocation& call) {
    answer_json(call, format_semver(context.package.version));
  };
  commands["identifier"] = [&context](CommandInvocation& call) { answer_json(call, context.config.identifier); };
  commands["ostrel_version"] = [](CommandInvocation& call) { answer_json(call, os_release_version()); };
  // Only an AppImage says how it was packaged; a program installed from a
  // package cannot tell which kind of package brought it.
  commands["bundle_type"] = [](CommandInvocation& call) {
    answer_json(call, g_getenv("APPIMAGE") ? Json("appimage") : Json(nullptr));
  };
  commands["supports_multiple_windows"] = [](CommandInvocation& call) { answer_json(call, true); };
  // Application-level events (such as a phone's back button) never occur on
  // the desktop: a listener is accepted and numbered, and never called.
  auto next_id = std::make_shared<std::uint32_t>(1);
  commands["register_listener"] = [next_id](CommandInvocation& call) {
    Result<std::string> event = string_argument(call, "event");
    if (!event) return answer_error(call, event.error());
    if (!valid_event_name(event.value()))
      return answer_error(call, argument_error(call.command, "event", "not a valid event name"));
    Result<std::uint32_t> handler = required_uint(call, "handler");
    if (!handler) return answer_error(call, handler.error());
    answer_json(call, (*next_id)++);
  };
  commands["remove_listener"] = [](CommandInvocation& call) {
    Result<std::string> event = string_argument(call, "event");
    if (!event) return answer_error(call, event.error());
    Result<std::uint32_t> id = required_uint(call, "id");
    if (!id) return answer_error(call, id.error());
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
