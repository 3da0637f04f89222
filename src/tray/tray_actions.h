// What the tray's menu entries and icon clicks do to the main window.
//
// The decisions are written against a small set of window operations, so
// they can be checked case by case without a display; tray.cpp supplies the
// real operations on the application's window "main".
#pragma once

#include <string_view>

#include "shell/base/result.h"
#include "shell/tray/tray_icon.h"

namespace lumivane {

class MainWindowActions {
 public:
  virtual ~MainWindowActions() = default;
  // Looks up window "main" for the calls below; false when there is none.
  virtual bool find_main_window() = 0;
  virtual shell::Status show() = 0;
  virtual shell::Status hide() = 0;
  virtual shell::Status focus() = 0;
  virtual shell::Result<bool> is_visible() = 0;
  virtual void request_exit(int status) = 0;
};

// "show", "hide" and "quit", compared whole and byte for byte; any other id
// does nothing. Window failures are ignored; nothing is printed.
void handle_tray_menu_event(std::string_view id, MainWindowActions& actions);

// A left-button click reported on release toggles the window (a failed
// visibility query counts as hidden); every other event is ignored.
void handle_tray_icon_event(const shell::TrayIconEvent& event, MainWindowActions& actions);

}  // namespace lumivane
