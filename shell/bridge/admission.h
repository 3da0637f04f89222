// The road of one message text up to routing, in the order that keeps a
// refusal cheap: invoke key, sending document's origin and command name are
// judged first; the arguments are decoded (within bounded cost) only for a
// call that will run. The transport (bridge_plugin) and the fuzz target both
// take this road.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/bridge/invocation.h"
#include "shell/bridge/message.h"
#include "shell/bridge/router.h"
#include "shell/base/result.h"

namespace shell {

// Where a message arrived: the window and web view whose relay posted it.
struct Arrival {
  std::string_view invoke_key;
  std::string_view window_label;
  std::string_view webview_label;
};

// A call that passed the checks, ready for route_admitted; its reply and web
// view are still to be filled in.
struct AdmittedCall {
  CommandInvocation invocation;
  std::string url;  // the sending document's address
  Origin origin = Origin::remote;
};

// The arguments of admitted large calls, arriving in pieces, for one web
// view. Pieces of raw bytes are decoded as they come, so a large byte
// argument is held once, as bytes, never as one whole text.
class Uploads {
 public:
  // Opens one for an admitted call and gives its ticket. The oldest is
  // dropped when too many are open: a page that left one unfinished.
  std::uint64_t open(std::string command, std::string url, Origin origin, std::size_t length);
  // Adds a piece from document `url`; the call once its last piece is in.
  Result<std::optional<AdmittedCall>> add(std::uint64_t ticket, std::string_view url, std::string_view piece);

  static constexpr std::size_t kMaxOpen = 8;

 private:
  struct Upload {
    std::string command;
    std::string url;
    Origin origin;
    std::size_t length;
    std::size_t received = 0;
    std::string text;                               // a JSON text, decoded whole at the end
    std::optional<std::vector<std::uint8_t>> raw;  // raw bytes, decoded piece by piece
  };
  std::map<std::uint64_t, Upload> open_;
  std::uint64_t next_ticket_ = 1;
};

// What the relay hears back at once instead: a refusal's answer text, the
// empty text that asks for the next piece, or "#" and the ticket under which
// an admitted large call sends its arguments.
using ImmediateReply = std::string;

[[nodiscard]] std::variant<ImmediateReply, AdmittedCall> admit_message(const Router& router, std::string_view text,
                                                                       const Arrival& arrival, Uploads& uploads);

}  // namespace shell
