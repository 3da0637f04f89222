#include "shell/acl/glob.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace shell {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequence_length(unsigned char lead) noexcept {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Matches `c` against the class that starts at pattern[p] == '['. On success
// returns true and sets `end` just past the closing ']'. Returns false with
// end == 0 when the class is unterminated (the '[' is then literal).
bool match_class(std::string_view pattern, std::size_t p, unsigned char c, bool& matched,
                 std::size_t& end) noexcept {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  while (i < pattern.size()) {
    unsigned char lo = static_cast<unsigned char>(pattern[i]);
    if (lo == ']' && !first) {
      matched = hit != negate;
      end = i + 1;
      return true;
    }
    first = false;
    if (lo == '\\' && i + 1 < pattern.size()) {
      lo = static_cast<unsigned char>(pattern[++i]);
    }
    ++i;
    unsigned char hi = lo;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      hi = static_cast<unsigned char>(pattern[i + 1]);
      if (hi == '\\' && i + 2 < pattern.size()) {
        hi = static_cast<unsigned char>(pattern[i + 2]);
        ++i;
      }
      i += 2;
    }
    if (c >= lo && c <= hi) hit = true;
  }
  end = 0;
  return false;
}

// Tries to match one pattern element at pattern[p] against text[t]. Returns
// the number of text bytes consumed (0 for no match) and sets `next_p`.
std::size_t match_one(std::string_view pattern, std::size_t p, std::string_view text,
                      std::size_t t, std::size_t& next_p) noexcept {
  if (t >= text.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(text[t]);
  const char pc = pattern[p];
  if (pc == '?') {
    next_p = p + 1;
    const std::size_t len = sequence_length(c);
    return t + len <= text.size() ? len : 1;
  }
  if (pc == '[') {
    bool matched = false;
    std::size_t end = 0;
    if (match_class(pattern, p, c, matched, end)) {
      next_p = end;
      return matched ? 1 : 0;
    }
    next_p = p + 1;
    return c == '[' ? 1 : 0;
  }
  if (pc == '\\' && p + 1 < pattern.size()) {
    next_p = p + 2;
    return static_cast<unsigned char>(pattern[p + 1]) == c ? 1 : 0;
  }
  next_p = p + 1;
  return static_cast<unsigned char>(pc) == c ? 1 : 0;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) noexcept {
  std::size_t p = 0;
  std::size_t t = 0;
  // The most recent '*': where the pattern resumes after it, and the text
  // position it will absorb up to on the next retry.
  std::size_t star_p = std::string_view::npos;
  std::size_t star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      star_p = p;
      star_t = t;
      continue;
    }
    std::size_t next_p = p;
    const std::size_t used = p < pattern.size() ? match_one(pattern, p, text, t, next_p) : 0;
    if (used > 0) {
      p = next_p;
      t += used;
      continue;
    }
    if (star_p == std::string_view::npos) return false;
    // Let the last '*' absorb one more character and retry from there.
    star_t += std::min(sequence_length(static_cast<unsigned char>(text[star_t])),
                       text.size() - star_t);
    t = star_t;
    p = star_p;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool path_glob_match(std::span<const std::string> pattern,
                     std::span<const std::string_view> path) noexcept {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star_p = SIZE_MAX;
  std::size_t star_t = 0;
  // The same single-backtrack scheme as glob_match, with "**" as the star
  // and whole components as the characters.
  while (t < path.size()) {
    if (p < pattern.size() && pattern[p] == "**") {
      while (p < pattern.size() && pattern[p] == "**") ++p;
      star_p = p;
      star_t = t;
      continue;
    }
    if (p < pattern.size() && glob_match(pattern[p], path[t])) {
      ++p;
      ++t;
      continue;
    }
    if (star_p == SIZE_MAX) return false;
    t = ++star_t;
    p = star_p;
  }
  while (p < pattern.size() && pattern[p] == "**") ++p;
  return p == pattern.size();
}

}  // namespace shell
