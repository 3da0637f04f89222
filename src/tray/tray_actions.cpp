/*
 * Decides what tray menu clicks and tray icon clicks do, working only through the
 * MainWindowActions interface. Menu ids select show-and-focus, hide, or exit with status 0. A
 * released left click on the icon toggles the main window between hidden and shown.
 */
#include "src/tray/tray_actions.h"

#include "src/tray/tray_texts.h"

namespace lumivane {

using namespace tray_texts;

namespace {

// Failures are ignored, and one does not stop the other.
void show_and_focus(MainWindowActions& actions) {
  (void)actions.show();
  (void)actions.focus();
}

}  // namespace

void handle_tray_menu_event(std::string_view id, MainWindowActions& actions) {
  // Any id other than these three is ignored.
  if (id == kShowId) {
    if (actions.find_main_window()) show_and_focus(actions);
  } else if (id == kHideId) {
    if (actions.find_main_window()) (void)actions.hide();
  } else if (id == kQuitId) {
    // Quitting does not need the window, so no lookup is made first.
    actions.request_exit(0);
  }
}

void handle_tray_icon_event(const shell::TrayIconEvent& event, MainWindowActions& actions) {
  const bool left_click_released = event.kind == shell::TrayIconEvent::Kind::click &&
                                   event.button == shell::MouseButton::left &&
                                   event.button_state == shell::MouseButtonState::up;
  if (!left_click_released || !actions.find_main_window()) return;
  shell::Result<bool> visible = actions.is_visible();
  // When visibility cannot be read, the window is shown and focused.
  if (visible.ok() && visible.value())
    (void)actions.hide();
  else
    show_and_focus(actions);
}

}  // namespace lumivane
