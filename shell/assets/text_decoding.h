// Byte-level text decoding used when serving: percent-decoding of URL paths
// and turning arbitrary bytes into valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Decodes every "%XX" (two hex digits) to its byte; a "%" not followed by
// two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Valid UTF-8 for any input: each maximal ill-formed subsequence becomes one
// U+FFFD, the practice the Unicode standard and the WHATWG decoder follow.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace shell
