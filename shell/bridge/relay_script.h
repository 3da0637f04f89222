// The relay that carries calls between the page's world and the shell. It
// runs in the shell's isolated script world of every top-level document, so
// the page never sees the message handler nor the invoke key, and iframes
// cannot reach either.
//
// Page world → relay: a DOM CustomEvent kBridgeRequestEvent on `document`
// whose detail is "<id>\n<JSON {command, args | bytes}>". The relay adds the
// key and posts the JSON text to the handler; the handler's answer, a JSON
// text {"ok":true,"value":...} or {"ok":false,"error":"..."}, comes back as a
// kBridgeAnswerEvent with detail "<id>\n<answer>".
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kBridgeWorld = "shell-bridge";
inline constexpr std::string_view kBridgeHandler = "invoke";
inline constexpr std::string_view kBridgeRequestEvent = "shell:invoke-request";
inline constexpr std::string_view kBridgeAnswerEvent = "shell:invoke-answer";

// The relay's source with `invoke_key` built in.
std::string relay_script(std::string_view invoke_key);

// The answer texts the relay hands back to the page.
std::string success_envelope(std::string_view json);
std::string failure_envelope(std::string_view error_text);

}  // namespace shell
