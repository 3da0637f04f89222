#include "shell/app/core_plugins.h"

namespace shell {

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  return plugins;
}

}  // namespace shell
