// The road of one message text up to routing, in the order that keeps a
// refusal cheap: invoke key, sending document's origin and command name are
// judged first; the arguments are decoded (within bounded cost) only for a
// call that will run. The transport (bridge_plugin) and the fuzz target both
// take this road.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "shell/bridge/invocation.h"
#include "shell/bridge/message.h"
#include "shell/bridge/router.h"

namespace shell {

// Where a message arrived: the window and web view whose relay posted it.
struct Arrival {
  std::string_view invoke_key;
  std::string_view window_label;
  std::string_view webview_label;
};

// A call that passed the checks, ready to be routed; its reply and web view
// are still to be filled in.
struct AdmittedCall {
  CommandInvocation invocation;
  std::string url;  // the sending document's address
  Origin origin = Origin::remote;

  [[nodiscard]] CallSite site(const Arrival& arrival) const {
    return {arrival.window_label, arrival.webview_label, origin, url};
  }
};

// What the relay hears back at once instead: a refusal's answer text, or the
// empty text that lets announced arguments follow.
using ImmediateReply = std::string;

[[nodiscard]] std::variant<ImmediateReply, AdmittedCall> admit_message(const Router& router, std::string_view text,
                                                                       const Arrival& arrival);

}  // namespace shell
