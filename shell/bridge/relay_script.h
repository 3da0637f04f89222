// The relay that carries calls between the page's world and the shell. It
// runs in the shell's isolated script world of every top-level document, so
// the page never sees the message handler nor the invoke key, and iframes
// cannot reach either.
//
// Page world ↔ relay: events on a node that is in no document, handed over
// once at document start (see bridge/00-shell-internals.js), so no page
// script can see, answer or stop a call. A request's detail is
// "<id>\n<command as JSON>\n<arguments>"; the answer's is "<id>\n<answer>",
// the answer being {"ok":true,"value":...} or {"ok":false,"error":"..."}.
//
// Relay → shell: "<key>\n<document URL>\n<command as JSON>\n<arguments>"
// (see message.h). The URL is the relay's own document's, read at document
// start through the isolated world's own built-ins: the shell judges the
// document that sent the call, not whatever the web view shows by then.
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kBridgeWorld = "shell-bridge";
inline constexpr std::string_view kBridgeHandler = "invoke";

// The relay's source with `invoke_key` built in.
std::string relay_script(std::string_view invoke_key);

}  // namespace shell
