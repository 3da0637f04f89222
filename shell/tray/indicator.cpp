#include "shell/tray/indicator.h"

namespace shell {

Result<std::unique_ptr<Indicator>> Indicator::make(const IndicatorLibrary& library, Settings settings) {
  auto indicator = std::make_unique<Indicator>(Private{}, library, std::move(settings));
  Status created = indicator->create();
  if (!created) return Error{created.error()};
  return indicator;
}

Indicator::Indicator(Private, const IndicatorLibrary& library, Settings settings)
    : library_(library), settings_(std::move(settings)) {}

Indicator::~Indicator() { destroy(); }

Status Indicator::create() {
  auto* object = static_cast<GObject*>(library_.new_indicator(
      settings_.id.c_str(), settings_.icon_name.c_str(), IndicatorLibrary::category_application_status));
  if (!object) return Error{"the indicator library could not make an indicator"};
  object_ = GObjectPtr<GObject>::adopt(object);
  if (g_signal_lookup("connection-changed", G_OBJECT_TYPE(object)) != 0)
    connection_signal_ =
        g_signal_connect(object, "connection-changed", G_CALLBACK(&Indicator::on_connection_changed_signal), this);
  if (settings_.title && library_.set_title) library_.set_title(object, settings_.title->c_str());
  if (settings_.menu) library_.set_menu(object, GTK_MENU(settings_.menu.get()));
  library_.set_status(object, IndicatorLibrary::status_active);
  return ok_status();
}

void Indicator::destroy() {
  if (!object_) return;
  if (connection_signal_) g_signal_handler_disconnect(object_.get(), connection_signal_);
  connection_signal_ = 0;
  // Our reference is normally the last, and dropping it disposes of the
  // indicator. When the library still holds one (it does after missing the
  // watcher), the indicator would live on with its D-Bus objects exported,
  // so it is disposed of explicitly. Never both: the library's dispose must
  // not run twice.
  gpointer alive = object_.get();
  g_object_add_weak_pointer(object_.get(), &alive);
  object_ = {};
  if (alive) {
    g_object_remove_weak_pointer(G_OBJECT(alive), &alive);
    g_object_run_dispose(G_OBJECT(alive));
  }
}

std::optional<bool> Indicator::connected() const {
  if (!object_ || !g_object_class_find_property(G_OBJECT_GET_CLASS(object_.get()), "connected"))
    return std::nullopt;
  gboolean value = FALSE;
  g_object_get(object_.get(), "connected", &value, nullptr);
  return value != FALSE;
}

Status Indicator::remake() {
  destroy();
  return create();
}

void Indicator::on_connection_changed_signal(GObject*, gboolean connected, gpointer self) {
  auto& indicator = *static_cast<Indicator*>(self);
  if (!indicator.connection_handler_) return;
  // Copied: the handler may remake the indicator, disconnecting this signal.
  ConnectionHandler handler = indicator.connection_handler_;
  handler(connected != FALSE);
}

}  // namespace shell
