// Reading one bridge message: the text that the isolated-world relay posts for
// every call a page makes, in two steps so that the cheap checks come first.
//
// Form: "<invoke key>\n<sending document's URL>\n<command name as JSON>\n<arguments>".
// The head (key, URL, name) is read without touching the arguments, so the
// shell judges who calls what before it pays for anything the caller sent.
// The arguments are a JSON object text, "b" and the base64 text of raw bytes
// (an ArrayBuffer or a typed array), or "?" and a length: a large call is
// announced first, and once admitted its arguments follow in pieces, each a
// message whose name line is "#" and the ticket the admission gave.
// Anything else is refused with a clear error, before any command runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/base/result.h"

namespace shell {

struct MessageHead {
  std::string_view url;        // the document that sent the call
  std::string command;
  std::string_view arguments;  // not yet decoded; empty when announced
  std::optional<std::size_t> announced_length;  // set: the arguments follow once admitted
  std::optional<std::uint64_t> piece_of;         // set: `arguments` is a piece of this ticket's
};

struct MessageArguments {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  std::optional<std::vector<std::uint8_t>> raw;
};

// Limits that keep the cost of decoding bounded whatever a page sends.
inline constexpr std::size_t kMaxArgumentBytes = 128u << 20;
inline constexpr std::size_t kMaxArgumentElements = 1u << 20;
inline constexpr int kMaxArgumentDepth = 128;
inline constexpr std::size_t kMaxCommandBytes = 64u << 10;

// Reads the key, the URL and the command name; nothing of the arguments.
Result<MessageHead> read_message_head(std::string_view text, std::string_view invoke_key);

// Checks an announced length against the limits, before the arguments cross.
Status check_announced_length(std::size_t length);

// Appends the bytes of strict base64 `text` (padded, no white space).
Status append_base64(std::string_view text, std::vector<std::uint8_t>& bytes);

// Decodes the arguments with a cost bounded by the limits above.
Result<MessageArguments> decode_arguments(std::string_view text);

// The error text of every refusal of a message as such.
std::string message_refusal(std::string_view why);

// The answer texts the relay hands back to the page.
std::string success_envelope(std::string_view json);
std::string failure_envelope(std::string_view error_text);

}  // namespace shell
