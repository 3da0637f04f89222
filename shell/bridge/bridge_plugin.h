// The bridge as a core plugin of the shell: for every web view it registers
// the isolated-world message handler and the relay, routes each call (invoke
// key → origin → authority or command handler → module), and delivers native
// events to the callbacks that pages registered.
//
// Also the home of the module dispatch table that the shell's core and
// service modules fill, and of the event listener registry that the event
// module uses.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/app/app.h"
#include "shell/bridge/router.h"

namespace shell {

inline constexpr std::string_view kBridgePluginName = "bridge";

std::unique_ptr<Plugin> make_bridge_plugin();

// The table of "plugin:<module>|..." handlers; nullptr before the bridge has started.
ModuleTable* bridge_modules(App& app);

// Registers page callback `callback_id` of `webview` for `event`; returns the
// listener's id. A view's listeners go when it loads a new document or is
// destroyed.
std::uint32_t listen_event(App& app, WebKitWebView* webview, std::string event, std::uint32_t callback_id);
// Removes a listener; false when there was none with that id for `event`.
bool unlisten_event(App& app, std::string_view event, std::uint32_t listener_id);

}  // namespace shell
