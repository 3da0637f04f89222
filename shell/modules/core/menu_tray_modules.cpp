// "plugin:menu|..." and "plugin:tray|...": admitted, but this shell builds no
// menus or tray icons for pages. Window menus have no place in its windows,
// and the program's one tray icon and its menu are made natively by the
// product, which owns the indicator library; a page-made second one would
// need its own indicator and menu model. Each call answers a clear error.
#include "shell/modules/core/core_modules.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

CommandMap unsupported(std::initializer_list<const char*> names, const char* why) {
  CommandMap commands;
  for (const char* name : names)
    commands[name] = [why](CommandInvocation& call) { answer_error(call, not_supported(call.command, why)); };
  return commands;
}

}  // namespace

CommandMap menu_commands() {
  return unsupported({"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                      "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                      "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                      "set_checked", "set_enabled", "set_icon", "set_text", "text"},
                     "this shell builds no menus for pages");
}

CommandMap tray_commands() {
  return unsupported({"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                      "set_title", "set_tooltip", "set_visible"},
                     "the tray icon is the application's own and is not made from pages");
}

}  // namespace shell
