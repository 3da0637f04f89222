// The shell's core modules ("app", "event", "window", "webview", "path",
// "image", "menu", "tray", "resources"): one core plugin that registers each
// module's command table with the bridge when it starts. Each table lives in
// its own file; they are declared here for that plugin and for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/app/app.h"
#include "shell/base/result.h"
#include "shell/modules/core/resource_table.h"
#include "shell/modules/module_registry.h"

namespace shell {

struct AppContext;

inline constexpr std::string_view kCoreModulesPluginName = "core-modules";

// Starts after the bridge (shell/composition adds it second).
std::unique_ptr<Plugin> make_core_modules_plugin();

// The resources pages hold by number, shared by the modules that hand them
// out; nullptr before the core modules have started.
ResourceTable* resource_table(App& app);

// The window named by the call's "label" argument, or `fallback` when it
// gives none; an error naming the `kind` ("window", "web view") otherwise.
Result<Window*> labelled_window(App& app, const CommandInvocation& call, const std::string& fallback,
                                std::string_view kind);

CommandMap app_commands(const AppContext& context);
CommandMap event_commands(App& app);
CommandMap window_commands(App& app);
CommandMap webview_commands(App& app);
CommandMap path_commands(std::string identifier);
CommandMap image_commands(ResourceTable& resources);
CommandMap resources_commands(ResourceTable& resources);
CommandMap menu_commands(App& app, ResourceTable& resources);
CommandMap tray_commands(ResourceTable& resources);

}  // namespace shell
