// "plugin:event|...": page listeners for native events (kept by the bridge,
// which delivers them), and events that pages send.
#include "shell/app/webview.h"
#include "shell/bridge/bridge_plugin.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/event_target.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

// Fetches the required "event" text. If the argument is missing or is not text, string_argument's
// own error is returned unchanged; only text that exists is checked against valid_event_name.
Result<std::string> event_name(const CommandInvocation& call) {
  Result<std::string> event = string_argument(call, "event");
  if (event && !valid_event_name(event.value()))
    return Error{argument_error(call.command, "event",
                                "event names may only hold letters, digits, \"-\", \"/\", \":\" and \"_\"")};
  return event;
}

// An absent "target" is not an error: it yields an EventTarget with no label, which means every
// listener. A present one is decoded, and decoding errors are reported under the "target"
// argument.
Result<EventTarget> target_argument(const CommandInvocation& call) {
  Result<const Json*> target = optional_member(call, "target");
  if (!target) return Error{target.error()};
  if (!target.value()) return EventTarget{};
  Result<EventTarget> decoded = decode_event_target(*target.value());
  if (!decoded) return Error{argument_error(call.command, "target", decoded.error())};
  return decoded;
}

// A missing "payload" becomes JSON null, so emit_event always receives a value.
Json payload_of(const CommandInvocation& call) {
  auto it = call.arguments.find("payload");
  return it == call.arguments.end() ? Json(nullptr) : *it;
}

}  // namespace

CommandMap event_commands(App& app) {
  CommandMap commands;
  // Registers the page's handler number for the event on the calling window's web view. The answer
  // is the listener id that "unlisten" later takes as "eventId".
  commands["listen"] = [&app](CommandInvocation& call) {
    Result<std::string> event = event_name(call);
    if (!event) return answer_error(call, event.error());
    Result<EventTarget> target = target_argument(call);
    if (!target) return answer_error(call, target.error());
    Result<std::uint32_t> handler = required_uint(call, "handler");
    if (!handler) return answer_error(call, handler.error());
    Window* window = get_window(app, call.webview.window_label);
    if (!window) return answer_error(call, "plugin:event|listen: the calling window is gone");
    std::uint32_t id = listen_event(app, window_webview(*window), event.value(), handler.value());
    // A result of 0 is read as the bridge being down, so 0 is never handed to the page as a
    // listener id.
    if (id == 0) return answer_error(call, "plugin:event|listen: the bridge is not running");
    answer_json(call, id);
  };
  commands["unlisten"] = [&app](CommandInvocation& call) {
    Result<std::string> event = event_name(call);
    if (!event) return answer_error(call, event.error());
    // This is the number that "listen" answered with.
    Result<std::uint32_t> id = required_uint(call, "eventId");
    if (!id) return answer_error(call, id.error());
    // Stopping a listener that is already gone is not an error: its
    // document may have been replaced meanwhile.
    (void)unlisten_event(app, event.value(), id.value());
    answer_json(call, nullptr);
  };
  commands["emit"] = [&app](CommandInvocation& call) {
    Result<std::string> event = event_name(call);
    if (!event) return answer_error(call, event.error());
    // Sent with no target, so it goes to whatever listeners emit_event reaches for this name.
    emit_event(app, event.value(), payload_of(call));
    answer_json(call, nullptr);
  };
  commands["emit_to"] = [&app](CommandInvocation& call) {
    Result<std::string> event = event_name(call);
    if (!event) return answer_error(call, event.error());
    Result<EventTarget> target = target_argument(call);
    if (!target) return answer_error(call, target.error());
    // Every web view belongs to a window of the same label, so a labelled
    // target reaches the listeners only when that window exists.
    if (!target.value().label || get_window(app, *target.value().label))
      emit_event(app, event.value(), payload_of(call));
    // A dropped event (its window missing) still answers null, the same as a delivered one.
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
