// Keeps an indicator registered with the desktop's status-notifier watcher.
//
// The indicator library watches for the watcher's bus name before its own
// asynchronous session-bus connection has arrived. When the watcher is
// already there and its name is reported first, the library never registers
// the item, and the desktop shows no tray icon at all. The keeper watches the
// same name itself; whenever a watcher is present and the item is still not
// registered after a short wait, the indicator is remade, which registers it
// on a connection that now exists. That covers a watcher present at start,
// one that starts later and one that restarts (a panel restarting). A
// watcher that keeps refusing the item is retried with growing waits, a
// bounded number of times per appearance. Main thread only.
#pragma once

#include <gio/gio.h>

#include <chrono>

#include "shell/tray/indicator.h"

namespace shell {

class RegistrationKeeper {
 public:
  static constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
  // The library registers within about 100 ms on an idle machine; this leaves
  // room for a loaded one before the indicator is judged stuck.
  static constexpr std::chrono::milliseconds first_wait{1000};
  static constexpr int remakes_per_appearance = 6;

  // Both must outlive the keeper.
  RegistrationKeeper(GDBusConnection* bus, Indicator& indicator);
  RegistrationKeeper(const RegistrationKeeper&) = delete;
  RegistrationKeeper& operator=(const RegistrationKeeper&) = delete;
  ~RegistrationKeeper();

 private:
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static gboolean on_check_due(gpointer self);
  void on_connection_changed(bool connected);
  void schedule_check(std::chrono::milliseconds wait);
  void cancel_check();
  void check();

  Indicator& indicator_;
  guint watch_id_ = 0;
  guint check_source_ = 0;
  bool watcher_present_ = false;
  int remakes_ = 0;
};

}  // namespace shell
