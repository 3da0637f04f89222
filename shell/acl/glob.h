// Glob patterns for window and web view labels, page URLs and path components.
//
// "*" matches any run of characters, "?" one character (one UTF-8 sequence),
// "[...]" one byte from a set ("[a-z]", negated with "!" or "^"), and "\"
// makes the next character literal. An unterminated "[" is a literal "[".
// Matching never allocates and never backtracks more than linearly per "*".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell {

[[nodiscard]] bool glob_match(std::string_view pattern, std::string_view text) noexcept;

// Matches a path split into components against a pattern split the same way.
// A pattern component "**" matches zero or more whole components; every other
// component is matched with glob_match against exactly one path component.
[[nodiscard]] bool path_glob_match(std::span<const std::string> pattern,
                                   std::span<const std::string_view> path) noexcept;

}  // namespace shell
