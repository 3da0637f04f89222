#include "shell/app/core_plugins.h"

#include "shell/bridge/bridge_plugin.h"
#include "shell/modules/core/core_modules.h"

namespace shell {

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  // First: the other modules register their commands with the bridge.
  plugins.push_back(make_bridge_plugin());
  plugins.push_back(make_core_modules_plugin());
  return plugins;
}

}  // namespace shell
