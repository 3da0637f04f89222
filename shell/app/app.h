// The webview application shell: builder, application, windows, plugins.
//
// A product assembles an AppBuilder (service plugins, managed state, hooks),
// builds an App from it and the AppContext, and hands the App to run_app,
// which owns the main thread until the process ends. Everything here runs on
// the main thread; only get_managed_state may be used from other threads
// (the state itself guards its data). The GTK/WebKit side of a window is
// reached through shell/app/webview.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "shell/base/result.h"
#include "shell/bridge/invocation.h"

namespace shell {

struct AppContext;
class App;
class Window;
class AppBuilder;
struct WindowEvent;
}  // namespace shell

// App is opaque outside the shell; its owner deletes it through this.
template <>
struct std::default_delete<shell::App> {
  void operator()(shell::App* app) const;
};

namespace shell {

// A core or service module. Started once, in registration order, while the
// application is built, with its entry of the configuration's plugin settings
// (nullptr when it has none). A start error stops the build.
class Plugin {
 public:
  virtual ~Plugin();
  [[nodiscard]] virtual std::string_view name() const = 0;
  virtual Status start(App& app, const nlohmann::ordered_json* settings) = 0;
};

// Called once on the main thread after the configured windows exist; an
// error is fatal ("Failed to setup app: " and the text).
using SetupHook = Status (*)(App& app);
// Called for every event of every window.
using WindowEventHook = void (*)(Window& window, WindowEvent& event);

struct WindowEvent {
  enum class Kind { close_requested, destroyed, focused, unfocused, moved, resized };
  explicit WindowEvent(Kind event_kind) : kind(event_kind) {}
  Kind kind;
  // Only meaningful for close_requested: keeps the window open.
  void prevent_close() { close_prevented_ = true; }
  [[nodiscard]] bool close_prevented() const { return close_prevented_; }

 private:
  bool close_prevented_ = false;
};

class AppBuilder {
 public:
  struct Impl;
  explicit AppBuilder(std::unique_ptr<Impl> impl);
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;
  ~AppBuilder();
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The builder to start from, new_app_builder, is declared in
// shell/composition/new_app_builder.h: it holds the shell's core plugins,
// which are built on this layer.

// Appends a plugin; registration order is start order. A plugin with a name
// already registered replaces the earlier one, which is removed; the new one
// goes to the end.
void register_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin);

void set_command_handler(AppBuilder& builder, CommandHandler handler);
void set_setup_hook(AppBuilder& builder, SetupHook hook);
void add_window_event_hook(AppBuilder& builder, WindowEventHook hook);

// Type-erased halves of manage_state / get_managed_state.
bool manage_state_erased(AppBuilder& builder, std::type_index type, std::shared_ptr<void> value);
std::shared_ptr<void> managed_state_erased(const App& app, std::type_index type);

// Keeps `value` for the life of the application, handed out by its type. One
// value per type: a second value of a managed type is refused (false) and the
// first stays.
template <typename T>
bool manage_state(AppBuilder& builder, std::shared_ptr<T> value) {
  return manage_state_erased(builder, std::type_index(typeid(T)), std::move(value));
}

// The managed value of type T, or nullptr when none. Safe from any thread.
template <typename T>
std::shared_ptr<T> get_managed_state(const App& app) {
  return std::static_pointer_cast<T>(managed_state_erased(app, std::type_index(typeid(T))));
}

// Initialises GTK (no application identifier: every launch is its own
// process; failure is fatal "Failed to initialize gtk backend!: ..."), then
// starts the core plugins and the registered plugins in order. The first
// plugin that fails stops the build with an error naming it.
Result<std::unique_ptr<App>> build_app(AppBuilder&& builder, AppContext&& context);

// Runs the event loop on the calling thread. When the loop is ready it creates
// every configured window marked for creation and calls the setup hook once
// (a failure of either is fatal "Failed to setup app: ..."). After
// request_exit it cleans up and ends the process with the requested status.
// SIGTERM, SIGINT and SIGHUP end the loop the same way; after the clean-up
// the process ends by that signal (see termination_signals.h).
[[noreturn]] void run_app(std::unique_ptr<App> app);

// Ends the loop; run_app then exits the process with `status`.
void request_exit(App& app, int status);

const AppContext& app_context(const App& app);
// Keeps `resource` alive until the application is torn down on a normal exit;
// kept resources are released last-kept-first, before the windows go.
void keep_until_exit(App& app, std::shared_ptr<void> resource);
// The plugin registered (core or service) under `name`, or nullptr.
Plugin* find_plugin(App& app, std::string_view name);

// Sends an event to the pages. Delivery is installed by the bridge
// (set_event_emitter in shell/app/webview.h); before that events are dropped,
// as nothing can listen yet.
void emit_event(App& app, std::string_view event, const nlohmann::ordered_json& payload);

// Windows, by label; nullptr when there is no such window.
Window* get_window(App& app, std::string_view label);
const std::string& window_label(const Window& window);
Status show_window(Window& window);
Status hide_window(Window& window);
Status focus_window(Window& window);
Result<bool> is_window_visible(const Window& window);

}  // namespace shell

