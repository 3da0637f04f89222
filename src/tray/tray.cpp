/*
 * Connects the tray and window hooks to the application. setup_app builds the tray menu and icon,
 * registers the menu and icon callbacks, and then starts the game detector with the application's
 * managed state. Each tray callback wraps the app in a short-lived AppWindowActions and passes it
 * to the handlers in tray_actions. Those handlers find window "main" through get_main_window
 * before showing, hiding or focusing it. hide_on_close turns close requests into hiding.
 */
#include "src/tray/tray.h"

#include <string>
#include <utility>
#include <vector>

#include "shell/app/webview.h"
#include "shell/base/fatal.h"
#include "shell/base/log_line.h"
#include "shell/context/app_context.h"
#include "shell/tray/menu.h"
#include "src/game_detector/detector.h"
#include "src/game_detector/state.h"
#include "src/tray/tray_actions.h"
#include "src/tray/tray_texts.h"

namespace lumivane {

using namespace tray_texts;

namespace {

// The tray handlers' window operations on the application's window "main".
class AppWindowActions final : public MainWindowActions {
 public:
  explicit AppWindowActions(shell::App& app) : app_(app) {}

  // Must return true before show, hide, focus or is_visible is called, because they dereference
  // the cached window_. A failed lookup resets the cache to null.
  bool find_main_window() override {
    std::optional<MainWindow> main = get_main_window(app_);
    window_ = main ? main->window : nullptr;
    return window_ != nullptr;
  }
  shell::Status show() override { return shell::show_window(*window_); }
  shell::Status hide() override { return shell::hide_window(*window_); }
  shell::Status focus() override { return shell::focus_window(*window_); }
  shell::Result<bool> is_visible() override { return shell::is_window_visible(*window_); }
  void request_exit(int status) override { shell::request_exit(app_, status); }

 private:
  shell::App& app_;
  shell::Window* window_ = nullptr;
};

shell::Result<shell::Menu> build_tray_menu() {
  // All four entries are made up front. The first one that failed is returned as the error, and
  // the rest are dropped.
  shell::Result<shell::MenuEntry> made[] = {
      shell::new_menu_item(kShowId, kShowText, true), shell::new_menu_item(kHideId, kHideText, true),
      shell::new_separator(), shell::new_menu_item(kQuitId, kQuitText, true)};
  std::vector<shell::MenuEntry> entries;
  for (shell::Result<shell::MenuEntry>& entry : made) {
    if (!entry) return shell::Error{entry.error()};
    entries.push_back(std::move(entry).value());
  }
  return shell::new_menu(std::move(entries));
}

}  // namespace

shell::Status setup_app(shell::App& app) {
  shell::write_log_line(kStartedLine);

  {
    shell::Result<shell::Menu> menu = build_tray_menu();
    if (!menu) return shell::Error{menu.error()};

    const auto& icon = shell::app_context(app).default_window_icon;
    // A missing icon stops the process instead of returning an error to the shell.
    if (!icon) shell::fatal("the application has no default window icon for the tray");

    // The shell keeps the tray and its menu; our references end with this scope.
    auto tray = shell::TrayIconBuilder(std::string(kTrayId))
                    .icon(icon->to_owned())
                    .menu(std::move(menu).value())
                    .show_menu_on_left_click(false)
                    .tooltip(std::string(kProductName))
                    .on_menu_event(on_tray_menu_event)
                    .on_tray_icon_event(on_tray_icon_event)
                    .build(app);
    // A failed build returns here, before the detector is started.
    if (!tray) return shell::Error{tray.error()};
  }

  // The state is looked up only after the tray exists, and missing registration is fatal.
  SharedGameDetectorState state = shell::get_managed_state<GameDetectorState>(app);
  if (!state) shell::fatal("the game detector's state is not registered with the application");
  // The detector thread gets its own reference, and the local one ends at return.
  start_detector(&app, state);
  return shell::ok_status();
}

void on_tray_menu_event(shell::App& app, shell::MenuEvent event) {
  AppWindowActions actions(app);
  handle_tray_menu_event(event.id, actions);
}

void on_tray_icon_event(shell::TrayIcon& tray, shell::TrayIconEvent event) {
  AppWindowActions actions(tray.app());
  handle_tray_icon_event(event, actions);
}

void hide_on_close(shell::Window& window, shell::WindowEvent& event) {
  // Every other window event passes through untouched.
  if (event.kind != shell::WindowEvent::Kind::close_requested) return;
  // Cancelling the close keeps the window and the process alive. A failed hide is ignored, and the
  // log line is still written.
  event.prevent_close();
  (void)shell::hide_window(window);
  shell::write_log_line(kHiddenLine);
}

std::optional<MainWindow> get_main_window(shell::App& app) {
  shell::Window* window = shell::get_window(app, kMainWindowLabel);
  if (!window) return std::nullopt;
  // Only a window made together with its web view counts.
  WebKitWebView* webview = shell::window_webview(*window);
  // A window without a web view yields none, the same as a missing window.
  if (!webview) return std::nullopt;
  return MainWindow{window, webview};
}

}  // namespace lumivane
