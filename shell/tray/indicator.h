// One application indicator made from the loaded library, with the settings
// it was made from kept, so it can be made again.
//
// Remaking exists because the library can miss a status-notifier watcher for
// good (see registration_keeper.h); a fresh indicator looks again. The old
// one is disposed explicitly: other references to it may outlive ours, and
// until it is disposed its D-Bus objects keep the path the new one needs.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/base/gobject_ptr.h"
#include "shell/base/result.h"
#include "shell/tray/indicator_library.h"

namespace shell {

class Indicator {
 public:
  struct Settings {
    std::string id;
    std::string icon_name;  // an absolute PNG path works as a name
    std::optional<std::string> title;
    GObjectPtr<GtkWidget> menu;  // a GtkMenu, or none
  };
  // Called with the library's "connected" state whenever it changes, also for
  // the indicator made by remake().
  using ConnectionHandler = std::function<void(bool connected)>;

  // Shows the indicator at once (status active).
  static Result<std::unique_ptr<Indicator>> make(const IndicatorLibrary& library, Settings settings);

  Indicator(const Indicator&) = delete;
  Indicator& operator=(const Indicator&) = delete;
  ~Indicator();

  // Whether the library reports the item registered with a watcher; none
  // when the library has no such state.
  [[nodiscard]] std::optional<bool> connected() const;
  // False after a remake the library refused, until one succeeds.
  [[nodiscard]] bool exists() const { return static_cast<bool>(object_); }
  void on_connection_changed(ConnectionHandler handler) { connection_handler_ = std::move(handler); }
  // Disposes of the current indicator and makes a new one from the settings.
  Status remake();

 private:
  struct Private {
    explicit Private() = default;
  };

 public:
  Indicator(Private, const IndicatorLibrary& library, Settings settings);

 private:
  Status create();
  void destroy();
  static void on_connection_changed_signal(GObject* object, gboolean connected, gpointer self);

  IndicatorLibrary library_;
  Settings settings_;
  GObjectPtr<GObject> object_;
  gulong connection_signal_ = 0;
  ConnectionHandler connection_handler_;
};

}  // namespace shell
