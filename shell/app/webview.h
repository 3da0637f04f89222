// The GTK and WebKit side of the shell's windows, for the parts of the shell
// that talk to the web engine directly (the bridge, the tray).
//
// The bridge plugs in here: a core plugin (see shell/composition)
// calls add_webview_created_hook from its start(); the hook then runs for
// every web view before it loads its first page, with the view's own user
// content manager (one per view), so the bridge can register its
// isolated-world message handler and relay script there.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/app/app.h"
#include "shell/assets/serve.h"

namespace shell {

using WebviewCreatedHook = void (*)(App& app, Window& window, WebKitWebView* webview,
                                    WebKitUserContentManager* content_manager);
void add_webview_created_hook(App& app, WebviewCreatedHook hook);

// Delivers emit_event calls to the pages.
using EventEmitter = void (*)(App& app, std::string_view event,
                              const nlohmann::ordered_json& payload);
void set_event_emitter(App& app, EventEmitter emitter);

// The per-process invoke key (hex text of 32 random bytes).
const std::string& invoke_key(const App& app);
// The product's native command handler, or nullptr when none was set.
CommandHandler command_handler(const App& app);

GtkWindow* window_gtk(Window& window);
WebKitWebView* window_webview(Window& window);
WebKitUserContentManager* window_content_manager(Window& window);

// The origin the shell serves its assets under (kAssetScheme, kAssetHost).
inline constexpr std::string_view kAssetOrigin = "app://localhost";

}  // namespace shell
