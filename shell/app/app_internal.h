// The shell's own view of the builder, the application and its windows.
// Private to shell/app: other code uses app.h and webview.h.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/context/app_context.h"

namespace shell {

struct AppBuilder::Impl {
  std::string invoke_key;
  std::vector<std::unique_ptr<Plugin>> core_plugins;
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::map<std::type_index, std::shared_ptr<void>> state;
  CommandHandler command_handler = nullptr;
  SetupHook setup_hook = nullptr;
  std::vector<WindowEventHook> window_event_hooks;
};

class Window {
 public:
  Window(App& app, std::string label) : app_(app), label_(std::move(label)) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  App& app() { return app_; }
  const std::string& label() const { return label_; }

  // Owned by GTK's toplevel list once created; destroyed explicitly.
  GtkWidget* gtk_window = nullptr;
  WebKitWebView* webview = nullptr;  // owned by gtk_window (container child)
  GObjectPtr<WebKitUserContentManager> content_manager;
  std::vector<gulong> signal_ids;  // on gtk_window
  // The last configured position and size, to tell moves from resizes.
  std::optional<GdkRectangle> last_geometry;

 private:
  App& app_;
  std::string label_;
};

class App {
 public:
  explicit App(AppBuilder::Impl&& builder, AppContext&& context);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  AppBuilder::Impl setup;  // plugins, state, hooks and key as registered
  AppContext context;
  std::vector<std::unique_ptr<Plugin>> core_plugins;
  std::vector<WebviewCreatedHook> webview_created_hooks;
  EventEmitter event_emitter = nullptr;

  // The web engine's per-application context: data folders and the asset scheme.
  GObjectPtr<WebKitWebContext> web_context;
  std::vector<std::unique_ptr<Window>> windows;

  GUniquePtr<GMainLoop> loop;
  std::optional<int> exit_status;
  std::vector<std::shared_ptr<void>> kept_until_exit;
};

// Creates the window and its web view from `config` and starts loading its page.
Result<Window*> create_window(App& app, const WindowConfig& config);
// Creates the web view of `window` with its own user content manager.
Result<WebKitWebView*> create_webview(App& app, Window& window, const WindowConfig& config);
// The address a configured url resolves to: asset paths go to the asset scheme.
std::string resolve_window_url(std::string_view url);
// Registers the asset scheme on `web_context`, served from the app's assets.
void register_asset_protocol(App& app, WebKitWebContext* web_context);

}  // namespace shell
