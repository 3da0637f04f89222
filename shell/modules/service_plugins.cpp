/*
 * Builds the service modules as plugins. Five of them wrap a command-table builder in
 * CommandOnlyPlugin, which builds the table when started and registers it under the plugin's name.
 * The `always` template lets builders that cannot fail share the same pointer type as fs_commands,
 * which can. DeepLinkPlugin's start reads its schemes from the settings, registers its commands,
 * and then checks the process's own arguments for a start-up link. If it finds one, it records the
 * link for "get_current" and emits an event carrying it.
 */
#include "shell/modules/service_plugins.h"

#include <glib.h>

#include <fstream>
#include <iterator>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/ascii_lower.h"
#include "shell/modules/module_args.h"
#include "shell/modules/module_registry.h"
#include "shell/modules/service/service_modules.h"

namespace shell {

namespace {

// A module whose start only registers its commands with the bridge.
class CommandOnlyPlugin final : public Plugin {
 public:
  using Commands = Result<CommandMap> (*)(App& app);
  // `name_` is a view; every factory below passes a string literal, so the text it points to
  // outlives the plugin.
  CommandOnlyPlugin(std::string_view name, Commands commands) : name_(name), commands_(commands) {}
  [[nodiscard]] std::string_view name() const override { return name_; }
  Status start(App& app, const nlohmann::ordered_json*) override {
    // The table is built at start, not at construction, because the builders need the App and
    // fs_commands may fail.
    Result<CommandMap> commands = commands_(app);
    if (!commands) return Error{commands.error()};
    return register_module(app, std::string(name_), module_handler(std::move(commands).value()));
  }

 private:
  std::string_view name_;
  Commands commands_;
};

template <CommandMap (*Make)(App&)>
Result<CommandMap> always(App& app) {
  return Make(app);
}

// The process's own arguments, as the kernel holds them.
std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return arguments;
}

}  // namespace

std::unique_ptr<Plugin> make_shell_plugin() {
  return std::make_unique<CommandOnlyPlugin>("shell", always<shell_commands>);
}
std::unique_ptr<Plugin> make_dialog_plugin() {
  return std::make_unique<CommandOnlyPlugin>("dialog", always<dialog_commands>);
}
std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<CommandOnlyPlugin>("fs", fs_commands); }
std::unique_ptr<Plugin> make_notification_plugin() {
  return std::make_unique<CommandOnlyPlugin>("notification", always<notification_commands>);
}
std::unique_ptr<Plugin> make_clipboard_manager_plugin() {
  return std::make_unique<CommandOnlyPlugin>("clipboard-manager", always<clipboard_commands>);
}
std::unique_ptr<Plugin> make_deep_link_plugin() { return std::make_unique<DeepLinkPlugin>(); }

Result<std::vector<std::string>> deep_link_schemes(const nlohmann::ordered_json* settings) {
  std::vector<std::string> schemes;
  // A missing or null level gives an empty list, while a wrong type at any level is an error. A
  // single non-text entry rejects the whole list.
  if (!settings || settings->is_null()) return schemes;
  if (!settings->is_object()) return Error{"settings must be an object"};
  auto desktop = settings->find("desktop");
  if (desktop == settings->end() || desktop->is_null()) return schemes;
  if (!desktop->is_object()) return Error{"\"desktop\" must be an object"};
  auto list = desktop->find("schemes");
  if (list == desktop->end() || list->is_null()) return schemes;
  if (!list->is_array()) return Error{"\"desktop.schemes\" must be a list of texts"};
  for (const auto& scheme : *list) {
    if (!scheme.is_string()) return Error{"\"desktop.schemes\" must be a list of texts"};
    schemes.push_back(scheme.get<std::string>());
  }
  return schemes;
}

std::optional<std::string> startup_deep_link(std::span<const std::string> arguments,
                                             std::span<const std::string> schemes) {
  // Any extra argument, such as a flag, means no start-up link is found.
  if (arguments.size() != 2) return std::nullopt;
  const std::string& candidate = arguments[1];
  GUniquePtr<GUri> uri(g_uri_parse(candidate.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return std::nullopt;
  std::string scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  // Schemes compare without regard to case (RFC 3986, 3.1).
  for (const std::string& known : schemes)
    if (ascii_lower(known) == scheme) return candidate;
  return std::nullopt;
}

Status DeepLinkPlugin::start(App& app, const nlohmann::ordered_json* settings) {
  Result<std::vector<std::string>> schemes = deep_link_schemes(settings);
  if (!schemes) return Error{schemes.error()};
  schemes_ = std::move(schemes).value();
  // The commands hold a reference to this plugin, so it must outlive the registered handler.
  Status registered = register_module(app, std::string(name()), module_handler(deep_link_commands(*this)));
  if (!registered) return registered;
  std::vector<std::string> arguments = process_arguments();
  if (std::optional<std::string> link = startup_deep_link(arguments, schemes_)) {
    // The link is recorded before the event is emitted, so a listener that asks "get_current"
    // already sees it.
    current_ = std::vector<std::string>{*link};
    nlohmann::ordered_json payload = nlohmann::ordered_json::array({*link});
    emit_event(app, kDeepLinkNewUrlEvent, payload);
  }
  return ok_status();
}

CommandMap deep_link_commands(const DeepLinkPlugin& plugin) {
  CommandMap commands;
  commands["get_current"] = [&plugin](CommandInvocation& call) {
    const auto& current = plugin.current();
    // The answer is the list of recorded links, or null when none was recorded.
    answer_json(call, current ? Json(*current) : Json(nullptr));
  };
  return commands;
}

}  // namespace shell
