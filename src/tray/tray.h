// The desktop client's tray and close-to-tray behaviour.
//
// setup_app prints the start-up banner, builds the tray (show, hide, a
// separator and quit) and starts the game detector. hide_on_close turns every
// window's close request into hiding, so the process keeps running in the
// tray until "quit" (or the exit_app command) ends it with status 0.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "shell/app/app.h"
#include "shell/tray/tray_icon.h"

namespace lumivane {

// The set-up hook. An error (a menu entry, the menu or the tray icon could not
// be made) is fatal to the shell; the detector is then not started.
shell::Status setup_app(shell::App& app);

void on_tray_menu_event(shell::App& app, shell::MenuEvent event);
// Never called on Linux, whose indicators report no icon clicks.
void on_tray_icon_event(shell::TrayIcon& tray, shell::TrayIconEvent event);

// The window-event hook, for every window.
void hide_on_close(shell::Window& window, shell::WindowEvent& event);

struct MainWindow {
  shell::Window* window;
  WebKitWebView* webview;
};
// Window "main" with its web view, or none.
std::optional<MainWindow> get_main_window(shell::App& app);

}  // namespace lumivane
