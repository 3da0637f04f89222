// A tray icon with a menu, built from settings and kept by the application.
//
// On Linux the icon is an application indicator (see indicator_library.h):
// it shows the image and the menu at once, has no tooltip, and reports no
// clicks on the icon, so the icon handler is kept but never called there;
// the menu is the only way to act on the tray. Activating a menu item calls
// the menu handler on the main thread with the item's id.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/base/gobject_ptr.h"
#include "shell/base/result.h"
#include "shell/context/rgba_image.h"
#include "shell/tray/icon_file.h"
#include "shell/tray/indicator.h"
#include "shell/tray/indicator_id.h"
#include "shell/tray/menu.h"
#include "shell/tray/registration_keeper.h"

namespace shell {

class App;
class TrayIcon;

// An activated menu entry.
struct MenuEvent {
  std::string id;
};

enum class MouseButton { left, right, middle };
enum class MouseButtonState { up, down };

struct TrayPoint {
  double x = 0;
  double y = 0;
};
struct TrayRect {
  TrayPoint position;
  TrayPoint size;
};

// Something the pointer did on the tray icon.
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  std::string id;                               // the tray icon's id
  std::optional<MouseButton> button;            // clicks only
  std::optional<MouseButtonState> button_state; // single clicks only
  TrayPoint position;                           // the pointer, in screen coordinates
  TrayRect rect;                                // the icon, in screen coordinates
};

using MenuEventHandler = std::function<void(App&, MenuEvent)>;
using TrayIconEventHandler = std::function<void(TrayIcon&, TrayIconEvent)>;

class TrayIcon {
 public:
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] App& app() const { return *app_; }
  // Where the image was written; none without an image.
  [[nodiscard]] std::optional<std::string> icon_path() const;
  // As given to the builder; an indicator shows no tooltip.
  [[nodiscard]] const std::optional<std::string>& tooltip() const { return tooltip_; }
  // As given to the builder; an indicator always opens the menu on a click.
  [[nodiscard]] bool show_menu_on_left_click() const { return show_menu_on_left_click_; }

 private:
  friend class TrayIconBuilder;
  struct ItemSlot;
  struct Private {
    explicit Private() = default;
  };

 public:
  TrayIcon(Private, App& app, std::string id);

 private:
  static void on_item_activate(GtkMenuItem* item, gpointer slot);

  App* app_;
  std::string id_;
  std::optional<IndicatorIdClaim> id_claim_;
  std::optional<IconFile> icon_file_;
  std::optional<Menu> menu_;
  std::optional<std::string> tooltip_;
  bool show_menu_on_left_click_ = true;
  GObjectPtr<GDBusConnection> session_bus_;
  std::unique_ptr<Indicator> indicator_;
  std::optional<RegistrationKeeper> registration_keeper_;  // goes before the indicator
  MenuEventHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
  std::vector<std::unique_ptr<ItemSlot>> slots_;
};

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id) : id_(std::move(id)) {}

  TrayIconBuilder& icon(RgbaImage image);
  TrayIconBuilder& menu(Menu menu);
  // Kept, but not used by an indicator: it always opens the menu itself.
  TrayIconBuilder& show_menu_on_left_click(bool on);
  // Kept, but not passed to an indicator, which has no tooltip.
  TrayIconBuilder& tooltip(std::string text);
  // A label beside the icon, where the desktop shows one.
  TrayIconBuilder& title(std::string text);
  TrayIconBuilder& on_menu_event(MenuEventHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);

  // Shows the icon. The application keeps it until the process exits
  // normally; then it is destroyed, which removes the icon and its image file.
  Result<std::shared_ptr<TrayIcon>> build(App& app);

 private:
  std::string id_;
  std::optional<RgbaImage> icon_;
  std::optional<Menu> menu_;
  bool show_menu_on_left_click_ = true;
  std::optional<std::string> tooltip_;
  std::optional<std::string> title_;
  MenuEventHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
};

}  // namespace shell
