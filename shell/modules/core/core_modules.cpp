/*
 * On start, the core-modules plugin builds each core module's command table and registers it with
 * the bridge under its module name, returning the first registration that fails. The plugin owns
 * the resource table that the image, resources, menu and tray tables hold by reference, so it
 * lives as long as the plugin does; resource_table reaches it again through the app's plugin
 * lookup.
 */
#include "shell/modules/core/core_modules.h"

#include <utility>

#include "shell/context/app_context.h"

namespace shell {
namespace {

class CoreModulesPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return kCoreModulesPluginName; }

  Status start(App& app, const nlohmann::ordered_json*) override {
    std::pair<const char*, CommandMap> modules[] = {
        {"app", app_commands(app_context(app))},
        {"event", event_commands(app)},
        {"window", window_commands(app)},
        {"webview", webview_commands(app)},
        {"path", path_commands(app_context(app).config.identifier)},
        {"image", image_commands(resources)},
        {"resources", resources_commands(resources)},
        {"menu", menu_commands(app, resources)},
        {"tray", tray_commands(resources)},
    };
    for (auto& [module, commands] : modules) {
      Status added = register_module(app, module, module_handler(std::move(commands)));
      if (!added) return added;
    }
    return ok_status();
  }

  ResourceTable resources;
};

}  // namespace

std::unique_ptr<Plugin> make_core_modules_plugin() { return std::make_unique<CoreModulesPlugin>(); }

ResourceTable* resource_table(App& app) {
  // The static_cast relies on whatever plugin carries this name being a CoreModulesPlugin.
  Plugin* plugin = find_plugin(app, kCoreModulesPluginName);
  return plugin ? &static_cast<CoreModulesPlugin*>(plugin)->resources : nullptr;
}

}  // namespace shell
