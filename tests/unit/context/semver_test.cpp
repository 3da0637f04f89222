// Semantic versions: the grammar's valid and invalid forms, 64-bit limits,
// and formatting back to text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/context/semver.h"

namespace {

using shell::format_semver;
using shell::parse_semver;
using shell::SemVer;

// One table row: the text to parse and the fields parse_semver must produce from it. The text is
// also the exact output format_semver must give back, so every valid row must already be in
// canonical spelling.
struct Valid {
  const char* text;
  SemVer expected;
};

// Each text must parse to its expected fields and then format back to the identical text, which
// checks the parser and the formatter against each other.
TEST(SemVer, ParsesValidVersions) {
  // Fields are major, minor, patch, then the pre-release and build identifiers split on dots. Only
  // the first "-" after the patch starts the pre-release, so "1.2.3----RC-SNAPSHOT" yields the
  // identifier "---RC-SNAPSHOT". UINT64_MAX in all three core numbers is accepted. In the last
  // row, 18446744073709551616 is accepted as a pre-release identifier, so the 64-bit limit applies
  // only to the three core numbers.
  const std::vector<Valid> cases = {
      {"0.0.4", {0, 0, 4, {}, {}}},
      {"1.2.3", {1, 2, 3, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.0.3", {1, 0, 3, {}, {}}},
      {"1.1.2-prerelease+meta", {1, 1, 2, {"prerelease"}, {"meta"}}},
      {"1.1.2+meta", {1, 1, 2, {}, {"meta"}}},
      {"1.1.2+meta-valid", {1, 1, 2, {}, {"meta-valid"}}},
      {"1.0.0-alpha", {1, 0, 0, {"alpha"}, {}}},
      {"1.0.0-beta", {1, 0, 0, {"beta"}, {}}},
      {"1.0.0-alpha.beta", {1, 0, 0, {"alpha", "beta"}, {}}},
      {"1.0.0-alpha.beta.1", {1, 0, 0, {"alpha", "beta", "1"}, {}}},
      {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
      {"1.0.0-alpha0.valid", {1, 0, 0, {"alpha0", "valid"}, {}}},
      {"1.0.0-alpha.0valid", {1, 0, 0, {"alpha", "0valid"}, {}}},
      {"1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
       {1, 0, 0, {"alpha-a", "b-c-somethinglong"}, {"build", "1-aef", "1-its-okay"}}},
      {"1.0.0-rc.1+build.1", {1, 0, 0, {"rc", "1"}, {"build", "1"}}},
      {"2.0.0-rc.1+build.123", {2, 0, 0, {"rc", "1"}, {"build", "123"}}},
      {"1.2.3-beta", {1, 2, 3, {"beta"}, {}}},
      {"10.2.3-DEV-SNAPSHOT", {10, 2, 3, {"DEV-SNAPSHOT"}, {}}},
      {"1.2.3-SNAPSHOT-123", {1, 2, 3, {"SNAPSHOT-123"}, {}}},
      {"2.0.0+build.1848", {2, 0, 0, {}, {"build", "1848"}}},
      {"2.0.1-alpha.1227", {2, 0, 1, {"alpha", "1227"}, {}}},
      {"1.0.0-alpha+beta", {1, 0, 0, {"alpha"}, {"beta"}}},
      {"1.2.3----RC-SNAPSHOT.12.9.1--.12+788", {1, 2, 3, {"---RC-SNAPSHOT", "12", "9", "1--", "12"}, {"788"}}},
      {"1.2.3----R-S.12.9.1--.12+meta", {1, 2, 3, {"---R-S", "12", "9", "1--", "12"}, {"meta"}}},
      {"1.2.3----RC-SNAPSHOT.12.9.1--.12", {1, 2, 3, {"---RC-SNAPSHOT", "12", "9", "1--", "12"}, {}}},
      {"1.0.0+0.build.1-rc.10000aaa-kk-0.1", {1, 0, 0, {}, {"0", "build", "1-rc", "10000aaa-kk-0", "1"}}},
      {"1.0.0-0A.is.legal", {1, 0, 0, {"0A", "is", "legal"}, {}}},
      {"1.0.0-0", {1, 0, 0, {"0"}, {}}},
      {"1.0.0+001", {1, 0, 0, {}, {"001"}}},  // build metadata may keep leading zeros
      {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
      {"18446744073709551615.18446744073709551615.18446744073709551615",
       {UINT64_MAX, UINT64_MAX, UINT64_MAX, {}, {}}},
      {"99999999999999999.0.0-18446744073709551616", {99999999999999999u, 0, 0, {"18446744073709551616"}, {}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_semver(c.text);
    // ASSERT ends this test at the first text that fails to parse, so *parsed is never read from
    // an empty optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    // Comparing against the input text means formatting may neither add nor drop anything, such as
    // leading zeros or empty parts.
    EXPECT_EQ(format_semver(*parsed), c.text) << "formats back";
  }
}

// Every text here must be rejected. The cases cover missing or extra core numbers, leading zeros
// in core numbers and in numeric pre-release identifiers ("01.1.1", "1.2.3-0123", "1.0.0-00"),
// empty identifiers, a second "+", blanks, non-ASCII bytes, an embedded NUL, and core numbers one
// past 2^64-1.
TEST(SemVer, RejectsInvalidVersions) {
  // std::string("1.0.0\0", 6) keeps the trailing NUL byte; a plain literal would stop at it and
  // leave the valid "1.0.0".
  const std::vector<std::string> cases = {
      "",
      "1",
      "1.2",
      "1.2.3.4",
      "1.2.3-0123",
      "1.2.3-0123.0123",
      "1.1.2+.123",
      "+invalid",
      "-invalid",
      "-invalid+invalid",
      "-invalid.01",
      "alpha",
      "alpha.beta",
      "alpha.beta.1",
      "alpha.1",
      "alpha+beta",
      "alpha_beta",
      "alpha.",
      "alpha..",
      "beta",
      "1.0.0-alpha_beta",
      "-alpha.",
      "1.0.0-alpha..",
      "1.0.0-alpha..1",
      "1.0.0-alpha...1",
      "1.0.0-alpha....1",
      "1.0.0-alpha.....1",
      "1.0.0-alpha......1",
      "1.0.0-alpha.......1",
      "01.1.1",
      "1.01.1",
      "1.1.01",
      "1.2.3.DEV",
      "1.2-SNAPSHOT",
      "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
      "1.2-RC-SNAPSHOT",
      "-1.0.3-gamma+b7718",
      "+justmeta",
      "9.8.7+meta+meta",
      "9.8.7-whatever+meta+meta",
      "99999999999999999999999.999999999999999999.99999999999999999----RC-SNAPSHOT.12.09.1--------------------------------..12",
      "18446744073709551616.0.0",  // one past the 64-bit maximum
      "0.18446744073709551616.0",
      "0.0.18446744073709551616",
      "1.0.0-",
      "1.0.0+",
      "1.0.0-+",
      "1.0.0-a.",
      "1.0.0+a.",
      "1..0",
      ".1.0.0",
      "v1.0.0",
      " 1.0.0",
      "1.0.0 ",
      "1.0.0-é",
      std::string("1.0.0\0", 6),
      "1.0.0-00",
      "1.0.0-01.a",
      "1.-1.0",
      "1.+1.0",
  };
  // The quotes make leading and trailing blanks visible in a failure message.
  for (const auto& text : cases) {
    EXPECT_FALSE(parse_semver(text).has_value()) << '"' << text << '"';
  }
}

// The core numbers are joined with dots, then "-" and the dot-joined pre-release, then "+" and the
// dot-joined build. An empty list drops its separator too, e.g. {1,2,3,{"a"},{"b"}} gives
// "1.2.3-a+b" while {1,0,3,{},{}} gives "1.0.3".
TEST(SemVer, FormatsFieldsInCanonicalOrder) {
  EXPECT_EQ(format_semver(SemVer{1, 0, 3, {}, {}}), "1.0.3");
  EXPECT_EQ(format_semver(SemVer{0, 0, 0, {"rc", "1"}, {}}), "0.0.0-rc.1");
  EXPECT_EQ(format_semver(SemVer{2, 10, 0, {}, {"sha", "5114f85"}}), "2.10.0+sha.5114f85");
  EXPECT_EQ(format_semver(SemVer{1, 2, 3, {"a"}, {"b"}}), "1.2.3-a+b");
}

}  // namespace
