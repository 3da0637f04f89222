// The pure parts of the event module: which event names are valid and whom
// an event target names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/base/result.h"

namespace shell {

// Letters, digits, "-", "/", ":" and "_", at least one. Names travel into
// page scripts and logs, so nothing else is accepted.
bool valid_event_name(std::string_view name);

// An event target: every listener (Any, App), or the listeners of one label.
struct EventTarget {
  std::optional<std::string> label;  // none: everyone
};

// {kind: "Any"|"App"} or {kind: "AnyLabel"|"Window"|"Webview"|"WebviewWindow", label}.
Result<EventTarget> decode_event_target(const nlohmann::ordered_json& target);

}  // namespace shell
