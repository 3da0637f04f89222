#include "shell/composition/new_app_builder.h"

#include "shell/app/core_plugins.h"
#include "shell/bridge/bridge_plugin.h"
#include "shell/modules/core/core_modules.h"

namespace shell {

AppBuilder new_app_builder() {
  AppBuilder builder = new_builder_without_core_plugins();
  // The bridge first: the core modules register their commands with it.
  register_core_plugin(builder, make_bridge_plugin());
  register_core_plugin(builder, make_core_modules_plugin());
  return builder;
}

}  // namespace shell
