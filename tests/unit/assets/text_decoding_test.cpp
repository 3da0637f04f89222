// Percent-decoding and UTF-8 repair used by the serving rule.
#include <gtest/gtest.h>

#include <string>

#include "shell/assets/text_decoding.h"

namespace {

// Only a '%' followed by two hex digits of either case is decoded. A short or non-hex escape stays
// literal and scanning resumes at the next character, so "%%41" gives "%A".
TEST(PercentDecode, Table) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"/js/app.js", "/js/app.js"},
      {"/%61pp%2Ejs", "/app.js"},
      {"/a%2fb", "/a/b"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%%41", "%A"},
      {"%00", std::string(1, '\0')},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%ff", "\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::percent_decode(c.in), c.out) << c.in;
}

// Overlong, surrogate and out-of-range forms lose each byte separately, while a valid prefix cut
// short, as "\xF0\x9F\x98", becomes one replacement; NUL is valid and kept.
TEST(ToValidUtf8, EachMaximalIllFormedPartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},  // valid 3- and 4-byte forms
      {"\xff", r},
      {"a\x80z", "a" + r + "z"},
      {"\xC0\x80", r + r},                // overlong lead byte
      {"\xE0\x80\x80", r + r + r},        // overlong 3-byte form
      {"\xED\xA0\x80", r + r + r},        // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98", r},                // cut short: one replacement
      {"\xE2\x82 end", r + " end"},
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::to_valid_utf8(c.in), c.out) << c.in;
}

}  // namespace
