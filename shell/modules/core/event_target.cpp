/*
 * Checks event names byte by byte and turns a page's target object into an optional label. "Any"
 * and "App" mean every listener, the four labelled kinds keep only their label, and any other
 * shape or kind is refused with a message meant for the page.
 */
#include "shell/modules/core/event_target.h"

#include <array>

namespace shell {

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  // Bytes are read unsigned, so each byte of a multibyte UTF-8 character falls outside every range
  // and fails. "a.b" is refused at the dot.
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<EventTarget> decode_event_target(const nlohmann::ordered_json& target) {
  if (!target.is_object()) return Error{"the target must be an object with a \"kind\""};
  auto kind = target.find("kind");
  if (kind == target.end() || !kind->is_string()) return Error{"the target must have a text \"kind\""};
  const std::string& name = kind->get_ref<const std::string&>();
  if (name == "Any" || name == "App") return EventTarget{};
  constexpr std::array<std::string_view, 4> labelled{"AnyLabel", "Window", "Webview", "WebviewWindow"};
  bool known = false;
  // Kind names match case-sensitively, so "window" is unknown. All four labelled kinds decode
  // alike: {kind:"Window",label:"x"} and {kind:"Webview",label:"x"} give the same target.
  for (std::string_view k : labelled) known = known || k == name;
  if (!known) return Error{"unknown target kind \"" + name + "\""};
  auto label = target.find("label");
  if (label == target.end() || !label->is_string())
    return Error{"a target of kind \"" + name + "\" needs a text \"label\""};
  return EventTarget{label->get<std::string>()};
}

}  // namespace shell
