// Decoding of one bridge message: the JSON text that the isolated-world relay
// posts for every call a page makes.
//
// Form: {"key": <invoke key>, "command": <name>, "args": {...}} where "args"
// may be left out ({} then), or replaced by "bytes": [0..255, ...] when the
// page passes raw bytes (an ArrayBuffer or a typed array) instead of an object.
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

struct BridgeMessage {
  std::string command;
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  std::optional<std::vector<std::uint8_t>> raw_arguments;
};

// Messages beyond these limits are refused before parsing.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;
inline constexpr int kMaxMessageDepth = 128;

Result<BridgeMessage> decode_message(std::string_view text, std::string_view invoke_key);

}  // namespace shell
