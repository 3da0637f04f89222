/*
 * Byte-level helpers for serving a request. percent_decode turns URL escapes into raw bytes
 * without checking them, and to_valid_utf8 makes any bytes valid UTF-8; serve.cpp runs the second
 * on the output of the first.
 */
#include "shell/assets/text_decoding.h"

#include <cstdint>

namespace shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: a trailing "%4" and "%zz" stay as they are. "%41" yields 'A',
    // and an escape may yield any byte, including '/' or invalid UTF-8.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    // low and high bound only the first continuation byte, because that byte is where overlong
    // forms, surrogates and values above U+10FFFF show.
    int needed = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) low = 0x90;   // no overlong forms
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      // A stray continuation byte, C0, C1 or F5 to FF cannot start a sequence, so each one becomes
      // a single replacement.
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int seen = 0;
    while (seen < needed && j < n) {
      const auto b = static_cast<std::uint8_t>(bytes[j]);
      if (b < low || b > high) break;
      low = 0x80;
      high = 0xBF;
      ++j;
      ++seen;
    }
    if (seen == needed) {
      out.append(bytes.substr(i, j - i));
    } else {
      // The bytes read so far become one replacement, and i moves to the byte that broke the
      // sequence, which is read again as a new lead. "ED A0 80" gives three replacements; "E2 82
      // A" gives one, then 'A'.
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

}  // namespace shell
