#include "shell/app/core_plugins.h"

#include "shell/bridge/bridge_plugin.h"

namespace shell {

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  // First: the other modules register their commands with the bridge.
  plugins.push_back(make_bridge_plugin());
  return plugins;
}

}  // namespace shell
