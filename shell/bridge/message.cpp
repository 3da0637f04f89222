/*
 * Parses and bounds the text of one bridge message. read_message_head checks the invoke key and
 * splits off the URL and command lines, leaving the arguments as an undecoded view.
 * decode_arguments later checks their size, then either base64-decodes raw bytes or runs a
 * bracket-counting pass before the JSON parser. Every refusal goes through message_refusal, and
 * the two envelope functions build the JSON texts returned to the page.
 */
#include "shell/bridge/message.h"

#include <array>
#include <charconv>
#include <optional>

#include "shell/bridge/invocation.h"

namespace shell {
namespace {

Error refuse(std::string_view why) { return Error{message_refusal(why)}; }

// Compares without stopping at the first difference, so the key cannot be
// guessed byte by byte from timing.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Cuts `text` at its first line feed: the part before it, the rest after it.
bool cut_line(std::string_view& text, std::string_view& line) {
  // On success `line` excludes the line feed and `text` starts just past it; on failure neither
  // changes. For example, "a\nb" gives line "a" and text "b".
  std::size_t at = text.find('\n');
  if (at == std::string_view::npos) return false;
  line = text.substr(0, at);
  text.remove_prefix(at + 1);
  return true;
}

// One pass over a JSON text outside its strings, before it is parsed: a
// hostile message must not make the parser recurse deeply, nor make millions
// of values out of a few megabytes.
Status check_json_shape(std::string_view text) {
  // Only brackets and commas outside strings count: each opening bracket and each comma is one
  // element, so [1,2,3] counts 3. Inside a string a backslash skips the next character, so an
  // escaped quote does not end the string.
  int depth = 0;
  std::size_t elements = 0;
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
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > kMaxArgumentDepth) return refuse("nested deeper than 128 levels");
        ++elements;
        break;
      case ']':
      case '}': --depth; break;
      case ',': ++elements; break;
      default: continue;
    }
    if (elements > kMaxArgumentElements) return refuse("more than 1048576 elements");
  }
  return ok_status();
}

// `digits` as a number when they are nothing but one, in range.
template <typename Number>
std::optional<Number> whole_number(std::string_view digits) {
  Number number{};
  // The whole input must be consumed, so "12a", an empty text, a sign, or a value beyond Number's
  // range all give nullopt.
  auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (fault != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// Maps each character of the standard base64 alphabet to its 6-bit value and every other byte to
// -1, which append_base64 rejects except as trailing padding.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

}  // namespace

std::string message_refusal(std::string_view why) { return "bridge message refused: " + std::string(why); }

// url and arguments stay views into `text`, so the head must not outlive the caller's message. An
// empty invoke key refuses every message.
Result<MessageHead> read_message_head(std::string_view text, std::string_view invoke_key) {
  std::string_view key;
  if (invoke_key.empty() || !cut_line(text, key) || !same_key(key, invoke_key))
    return refuse("missing or wrong invoke key");
  MessageHead head;
  std::string_view command;
  if (!cut_line(text, head.url) || !cut_line(text, command)) return refuse("malformed message");
  // For a piece message, "#7" sets piece_of to 7, and everything after the name line becomes that
  // piece's data, with no name check.
  if (command.starts_with('#')) {
    head.piece_of = whole_number<std::uint64_t>(command.substr(1));
    if (!head.piece_of) return refuse("malformed message");
    head.arguments = text;
    return head;
  }
  if (command.empty()) return refuse("no command name");
  if (command.size() > kMaxCommandBytes) return refuse("the command name is longer than 65536 bytes");
  // The name line must be a JSON string literal, parsed without exceptions; a number, malformed
  // text or any other non-string is refused.
  auto name = nlohmann::json::parse(command, nullptr, false);
  if (!name.is_string()) return refuse("the command name is not a string");
  head.command = std::move(name.get_ref<std::string&>());
  // "?1024" announces 1024 bytes of arguments; any character after the digits makes the message
  // malformed.
  if (text.starts_with('?')) {
    head.announced_length = whole_number<std::size_t>(text.substr(1));
    if (!head.announced_length) return refuse("malformed message");
    return head;
  }
  head.arguments = text;
  return head;
}

Status append_base64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() % 4 != 0) return refuse("raw bytes are not valid base64");
  std::size_t padding = 0;
  // Because the size is a multiple of four, a non-empty text has at least four characters, so
  // looking two back is in range. For example, 8 characters ending in "==" reserve 8/4*3-2 = 4
  // bytes.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  bytes.reserve(bytes.size() + text.size() / 4 * 3 - padding);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      unsigned char c = static_cast<unsigned char>(text[i + j]);
      std::int8_t value = kBase64Values[c];
      if (value < 0) {
        // '=' is accepted only in the last group, and only in the padding positions counted above;
        // anywhere else it is as invalid as any byte outside the alphabet.
        if (!(last && c == '=' && j >= 4 - padding)) return refuse("raw bytes are not valid base64");
        value = 0;
      }
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Four 6-bit values form 24 bits, emitted high byte first; the last group drops one byte per
    // padding character.
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (!last || padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (!last || padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return ok_status();
}

Status check_announced_length(std::size_t length) {
  if (length > kMaxArgumentBytes) return refuse("the arguments are larger than 128 MiB");
  return ok_status();
}

Result<MessageArguments> decode_arguments(std::string_view text) {
  // The limit applies to the text as received, base64 included, before any decoding work.
  Status size = check_announced_length(text.size());
  if (!size) return Error{size.error()};
  MessageArguments out;
  if (text.starts_with('b')) {
    out.raw.emplace();
    Status bytes = append_base64(text.substr(1), *out.raw);
    if (!bytes) return Error{bytes.error()};
    return out;
  }
  if (!text.starts_with('{')) return refuse("the arguments are neither an object nor raw bytes");
  Status shape = check_json_shape(text);
  if (!shape) return Error{shape.error()};
  out.object = nlohmann::ordered_json::parse(text, nullptr, false);
  if (out.object.is_discarded()) return refuse("the arguments are not valid JSON");
  if (!out.object.is_object()) return refuse("the arguments are neither an object nor raw bytes");
  return out;
}

std::string success_envelope(std::string_view json) {
  constexpr std::string_view head = R"({"ok":true,"value":)";
  // Sized once: a large answer is not copied again by the closing brace.
  std::string text;
  text.reserve(head.size() + json.size() + 1);
  text.append(head);
  text.append(json);
  text.push_back('}');
  return text;
}

// The error text is escaped as a JSON string, so x becomes {"ok":false,"error":"x"}.
// success_envelope, by contrast, inserts its text verbatim, so that text must already be JSON.
std::string failure_envelope(std::string_view error_text) {
  std::string text = R"({"ok":false,"error":)";
  text.append(json_string(error_text));
  text.push_back('}');
  return text;
}

}  // namespace shell
