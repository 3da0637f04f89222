#include "src/app/argument_list.h"

#include <glib.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

#include "shell/base/fatal.h"

namespace lumivane {

namespace {

bool needs_unicode_escape(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SURROGATE:
      return true;
    case U_SPACE_SEPARATOR:
      return c != 0x20;
    default:
      return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) != 0;
  }
}

void append_unicode_escape(std::string& out, UChar32 c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out.append(buffer);
}

}  // namespace

std::optional<std::string> invalid_utf8_report(std::size_t index, std::string_view bytes) {
  // Only input that fails validation reaches the code below and builds a report.
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return std::nullopt;
  // Printable ASCII as is, every other byte as \xNN, so the report shows
  // exactly what was passed.
  std::string raw;
  for (unsigned char b : bytes) {
    // The quote and the backslash also go out as \xNN, so a"b followed by byte 0xff is reported as
    // a\x22b\xff.
    if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
      raw.push_back(static_cast<char>(b));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", b);
      raw.append(buffer);
    }
  }
  // The index counts from 0, the same way as argv.
  return "argument " + std::to_string(index) + " is not valid UTF-8: \"" + raw + "\"";
}

std::vector<std::string> collect_arguments(std::span<char* const> argv) {
  std::vector<std::string> arguments;
  arguments.reserve(argv.size());
  for (std::size_t i = 0; i < argv.size(); ++i) {
    // A null argv entry becomes an empty argument instead of being dereferenced.
    std::string_view bytes = argv[i] ? std::string_view(argv[i]) : std::string_view();
    // The first invalid argument ends the run through shell::fatal, so no later argument is
    // examined.
    if (auto report = invalid_utf8_report(i, bytes)) shell::fatal(*report);
    arguments.emplace_back(bytes);
  }
  return arguments;
}

std::string quote_argument(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  // U8_NEXT moves i past one code point (1 to 4 bytes). start keeps that code point's first byte,
  // so a kept character is copied with its original bytes.
  for (int32_t i = 0; i < length;) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      // Unreachable for collected arguments; keep the replacement visible.
      append_unicode_escape(out, 0xfffd);
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); continue;
      case '\\': out.append("\\\\"); continue;
      case '\t': out.append("\\t"); continue;
      case '\r': out.append("\\r"); continue;
      case '\n': out.append("\\n"); continue;
      default: break;
    }
    if (needs_unicode_escape(c)) {
      append_unicode_escape(out, c);
    } else {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  out.push_back('"');
  return out;
}

std::string format_argument_list(const std::vector<std::string>& arguments) {
  std::string out = "[";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // The separator goes only between elements: {"a","b"} gives ["a", "b"], and an empty list
    // gives [].
    if (i > 0) out.append(", ");
    out.append(quote_argument(arguments[i]));
  }
  out.push_back(']');
  return out;
}

// The match is byte-exact and case-sensitive.
std::optional<std::size_t> find_deep_link(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i].starts_with(kDeepLinkPrefix)) return i;
  return std::nullopt;
}

}  // namespace lumivane
