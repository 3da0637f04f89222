/*
 * Fills a fresh shell builder in a fixed order. The six plugins are registered one after another,
 * followed by the shared detector state, the command dispatcher, the caller's set-up hook and the
 * hide_on_close window-event hook.
 */
#include "src/app/app_builder.h"

#include <utility>

#include "shell/composition/new_app_builder.h"
#include "shell/modules/service_plugins.h"
#include "src/commands/commands.h"
#include "src/tray/tray.h"

namespace lumivane {

shell::AppBuilder assemble_app_builder(SharedGameDetectorState detector_state, shell::SetupHook setup) {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::register_plugin(builder, shell::make_shell_plugin());
  shell::register_plugin(builder, shell::make_dialog_plugin());
  shell::register_plugin(builder, shell::make_fs_plugin());
  shell::register_plugin(builder, shell::make_notification_plugin());
  shell::register_plugin(builder, shell::make_clipboard_manager_plugin());
  shell::register_plugin(builder, shell::make_deep_link_plugin());
  // The by-value parameter is moved in, so from here the builder holds the shared state.
  shell::manage_state(builder, std::move(detector_state));
  shell::set_command_handler(builder, dispatch_command);
  shell::set_setup_hook(builder, setup);
  shell::add_window_event_hook(builder, hide_on_close);
  return builder;
}

}  // namespace lumivane
