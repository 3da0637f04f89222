#include "shell/tray/tray_icon.h"

#include "shell/app/app.h"
#include "shell/tray/indicator_library.h"

namespace shell {

// Connects one menu item's activation to the tray's menu handler, for as
// long as the tray lives.
struct TrayIcon::ItemSlot {
  ItemSlot(TrayIcon& tray, const MenuEntry& entry)
      : tray(&tray), id(entry.id()), item(GObjectPtr<GtkWidget>::ref(entry.widget())) {
    handler = g_signal_connect(item.get(), "activate", G_CALLBACK(&TrayIcon::on_item_activate), this);
  }
  ItemSlot(const ItemSlot&) = delete;
  ItemSlot& operator=(const ItemSlot&) = delete;
  ~ItemSlot() { g_signal_handler_disconnect(item.get(), handler); }

  TrayIcon* tray;
  std::string id;
  GObjectPtr<GtkWidget> item;
  gulong handler = 0;
};

TrayIcon::TrayIcon(Private, App& app, std::string id) : app_(&app), id_(std::move(id)) {}

TrayIcon::~TrayIcon() = default;

std::optional<std::string> TrayIcon::icon_path() const {
  if (!icon_file_) return std::nullopt;
  return icon_file_->path();
}

void TrayIcon::on_item_activate(GtkMenuItem*, gpointer data) {
  auto* slot = static_cast<ItemSlot*>(data);
  TrayIcon& tray = *slot->tray;
  if (!tray.menu_handler_) return;
  // Copies: the handler may end the tray's life (and so this slot's).
  MenuEventHandler handler = tray.menu_handler_;
  handler(*tray.app_, MenuEvent{slot->id});
}

TrayIconBuilder& TrayIconBuilder::icon(RgbaImage image) {
  icon_ = std::move(image);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  menu_ = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
  show_menu_on_left_click_ = on;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
  tooltip_ = std::move(text);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::title(std::string text) {
  title_ = std::move(text);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
  menu_handler_ = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
  icon_handler_ = std::move(handler);
  return *this;
}

Result<std::shared_ptr<TrayIcon>> TrayIconBuilder::build(App& app) {
  // The indicator uses the id in its D-Bus object path.
  if (id_.empty()) return Error{"tray icon id is empty"};
  if (!g_utf8_validate(id_.data(), static_cast<gssize>(id_.size()), nullptr))
    return Error{"tray icon id is not valid UTF-8"};
  if (!gdk_display_get_default())
    return Error{"the windowing toolkit has no display (not initialised)"};
  const Result<IndicatorLibrary>& library = indicator_library();
  if (!library) return Error{library.error()};

  Result<IndicatorIdClaim> claim = claim_indicator_id(id_);
  if (!claim) return Error{claim.error()};

  auto tray = std::make_shared<TrayIcon>(TrayIcon::Private{}, app, id_);
  tray->id_claim_.emplace(std::move(claim).value());
  if (icon_) {
    auto file = IconFile::write(*icon_);
    if (!file) return Error{file.error()};
    tray->icon_file_.emplace(std::move(file).value());
  }

  Indicator::Settings settings;
  settings.id = id_;
  // An absolute file name works as the icon name: the desktop loads that file.
  if (tray->icon_file_) settings.icon_name = tray->icon_file_->path();
  settings.title = title_;
  if (menu_) {
    // Hidden items would still be exported, but as invisible: a panel would
    // show an empty menu.
    gtk_widget_show_all(GTK_WIDGET(menu_->widget()));
    settings.menu = GObjectPtr<GtkWidget>::ref(GTK_WIDGET(menu_->widget()));
    tray->menu_ = menu_;
    for (const MenuEntry& entry : menu_->entries())
      if (!entry.is_separator()) tray->slots_.push_back(std::make_unique<TrayIcon::ItemSlot>(*tray, entry));
  }
  auto indicator = Indicator::make(library.value(), std::move(settings));
  if (!indicator) return Error{indicator.error()};
  tray->indicator_ = std::move(indicator).value();

  // Without a session bus there is no watcher to register with; the
  // indicator then shows through its own fallback.
  GUniquePtr<GError> ignored;
  tray->session_bus_ = GObjectPtr<GDBusConnection>::adopt(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out_ptr(ignored)));
  if (tray->session_bus_) tray->registration_keeper_.emplace(tray->session_bus_.get(), *tray->indicator_);
  tray->tooltip_ = tooltip_;
  tray->show_menu_on_left_click_ = show_menu_on_left_click_;
  tray->menu_handler_ = menu_handler_;
  tray->icon_handler_ = icon_handler_;
  // Dropping the tray on a normal exit removes the indicator and the icon's
  // temporary folder; a fatal abort skips it.
  keep_until_exit(app, tray);
  return tray;
}

}  // namespace shell
