/*
 * Drives remaking from three inputs. The bus-name watch sets watcher_present_ and starts a check.
 * The indicator's connection handler cancels a check or starts one. A one-shot timer runs check(),
 * which remakes a stuck indicator and reschedules itself with a doubled wait. At most one timer is
 * pending, because scheduling cancels the previous one.
 */
#include "shell/tray/registration_keeper.h"

namespace shell {

RegistrationKeeper::RegistrationKeeper(GDBusConnection* bus, Indicator& indicator) : indicator_(indicator) {
  // The lambda captures this, which is why the destructor clears the handler.
  indicator_.on_connection_changed([this](bool connected) { on_connection_changed(connected); });
  watch_id_ = g_bus_watch_name_on_connection(bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &RegistrationKeeper::on_watcher_appeared,
                                             &RegistrationKeeper::on_watcher_vanished, this, nullptr);
}

RegistrationKeeper::~RegistrationKeeper() {
  cancel_check();
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  indicator_.on_connection_changed(nullptr);
}

void RegistrationKeeper::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto& keeper = *static_cast<RegistrationKeeper*>(self);
  keeper.watcher_present_ = true;
  // Each appearance of the watcher gets a fresh allowance of remakes.
  keeper.remakes_ = 0;
  keeper.schedule_check(first_wait);
}

void RegistrationKeeper::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto& keeper = *static_cast<RegistrationKeeper*>(self);
  keeper.watcher_present_ = false;
  keeper.cancel_check();
}

void RegistrationKeeper::on_connection_changed(bool connected) {
  if (connected) {
    cancel_check();
    remakes_ = 0;
  } else if (watcher_present_ && !check_source_) {
    // Dropped while a watcher is there: it may come back by itself, or not.
    schedule_check(first_wait);
  }
}

gboolean RegistrationKeeper::on_check_due(gpointer self) {
  auto& keeper = *static_cast<RegistrationKeeper*>(self);
  // Cleared first: returning G_SOURCE_REMOVE ends this source, so a later cancel_check must not
  // remove it again.
  keeper.check_source_ = 0;
  keeper.check();
  return G_SOURCE_REMOVE;
}

void RegistrationKeeper::schedule_check(std::chrono::milliseconds wait) {
  cancel_check();
  check_source_ = g_timeout_add(static_cast<guint>(wait.count()), &RegistrationKeeper::on_check_due, this);
}

void RegistrationKeeper::cancel_check() {
  if (check_source_) g_source_remove(check_source_);
  check_source_ = 0;
}

void RegistrationKeeper::check() {
  if (!watcher_present_ || remakes_ >= remakes_per_appearance) return;
  // A library without a "connected" state gives nothing to judge by.
  const std::optional<bool> connected = indicator_.connected();
  if (indicator_.exists() && (!connected || *connected)) return;
  ++remakes_;
  // A failed remake leaves no indicator; the next check tries again.
  (void)indicator_.remake();
  // The wait doubles with each remake: 2000 ms after the first, 4000 after the second, and 64000
  // after the sixth, whose check then stops at the limit.
  schedule_check(first_wait * (1 << remakes_));
}

}  // namespace shell
