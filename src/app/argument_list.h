// The process's argument list as the start-up prints it, and the start-up
// deep link found in it. Pure functions, so they are tested without a display.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

inline constexpr std::string_view kDeepLinkPrefix = "lumivane://";

// Every argument, argument 0 first, as UTF-8 text. An argument that is not
// valid UTF-8 is fatal, and the report shows its raw bytes.
std::vector<std::string> collect_arguments(std::span<char* const> argv);

// Why `bytes` is not valid UTF-8, or nothing when it is.
std::optional<std::string> invalid_utf8_report(std::size_t index, std::string_view bytes);

// One element between double quotes: quote and backslash escaped, tab, CR and
// LF as \t \r \n, control, format, separator (but the blank), private-use,
// unassigned and grapheme-extending characters as \u{hex}; the rest as is.
std::string quote_argument(std::string_view text);

// "[" + the quoted elements joined by ", " + "]".
std::string format_argument_list(const std::vector<std::string>& arguments);

// The index of the first element that starts, byte for byte, with
// "lumivane://" (argument 0 included), or nothing.
std::optional<std::size_t> find_deep_link(const std::vector<std::string>& arguments);

}  // namespace lumivane
