#include "shell/bridge/message.h"

namespace shell {
namespace {

// The deepest nesting of arrays and objects, outside strings. Checked before
// parsing so a hostile message cannot make the parser or the value's
// destruction recurse deeply.
bool nests_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxMessageDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Compares without stopping at the first difference, so the key cannot be
// guessed byte by byte from timing.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

Error refuse(std::string_view why) { return Error{"bridge message refused: " + std::string(why)}; }

}  // namespace

Result<BridgeMessage> decode_message(std::string_view text, std::string_view invoke_key) {
  if (text.size() > kMaxMessageBytes) return refuse("larger than 64 MiB");
  if (nests_too_deep(text)) return refuse("nested deeper than 128 levels");
  auto message = nlohmann::ordered_json::parse(text, nullptr, false);
  if (message.is_discarded()) return refuse("not valid JSON");
  if (!message.is_object()) return refuse("not a JSON object");

  auto key = message.find("key");
  if (invoke_key.empty() || key == message.end() || !key->is_string() ||
      !same_key(key->get_ref<const std::string&>(), invoke_key))
    return refuse("missing or wrong invoke key");

  auto command = message.find("command");
  if (command == message.end()) return refuse("no command name");
  if (!command->is_string()) return refuse("the command name is not a string");

  BridgeMessage out;
  out.command = std::move(command->get_ref<std::string&>());

  auto args = message.find("args");
  auto bytes = message.find("bytes");
  if (args != message.end() && bytes != message.end())
    return refuse("both \"args\" and \"bytes\" given");
  if (args != message.end()) {
    if (!args->is_object()) return refuse("the arguments are neither an object nor raw bytes");
    out.arguments = std::move(*args);
  } else if (bytes != message.end()) {
    if (!bytes->is_array()) return refuse("the arguments are neither an object nor raw bytes");
    std::vector<std::uint8_t> raw;
    raw.reserve(bytes->size());
    for (const auto& b : *bytes) {
      if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
        return refuse("raw bytes must be integers from 0 to 255");
      raw.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    out.raw_arguments = std::move(raw);
  }
  return out;
}

}  // namespace shell
