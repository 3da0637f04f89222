// The start-up's argument line and deep-link capture.
#include "src/app/argument_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/app/initial_deep_link.h"

namespace lumivane {
namespace {

// One quoting case: the input and the expected text between the quotes quote_argument adds.
struct EscapeCase {
  const char* name;
  std::string input;
  std::string expected;  // between the quotes
};

class QuoteArgument : public testing::TestWithParam<EscapeCase> {};

TEST_P(QuoteArgument, EscapesExactlyTheListedCharacters) {
  EXPECT_EQ(quote_argument(GetParam().input), "\"" + GetParam().expected + "\"");
}

// An ordinary space stays, but no-break and ideographic spaces are escaped. A combining mark is
// escaped even after a letter, and a variation selector after its base character. Precomposed
// letters and emoji stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, QuoteArgument,
    testing::Values(
        EscapeCase{"plain", "/opt/app/bin/app", "/opt/app/bin/app"},
        EscapeCase{"empty", "", ""},
        EscapeCase{"blank_stays", "a b", "a b"},
        EscapeCase{"double_quote", "say \"hi\"", "say \\\"hi\\\""},
        EscapeCase{"backslash", "C:\\dir", "C:\\\\dir"},
        EscapeCase{"tab_cr_lf", "a\tb\rc\nd", "a\\tb\\rc\\nd"},
        EscapeCase{"other_control", "\x01x\x1b\x7f", "\\u{1}x\\u{1b}\\u{7f}"},
        EscapeCase{"c1_control_nel", "\xc2\x85", "\\u{85}"},
        EscapeCase{"zero_width_space", "a\u200bb", "a\\u{200b}b"},
        EscapeCase{"byte_order_mark", "\ufeffx", "\\u{feff}x"},
        EscapeCase{"soft_hyphen", "a\u00adb", "a\\u{ad}b"},
        EscapeCase{"zero_width_joiner", "\U0001F468\u200d\U0001F469",
                   "\U0001F468\\u{200d}\U0001F469"},
        EscapeCase{"no_break_space", "a\u00a0b", "a\\u{a0}b"},
        EscapeCase{"ideographic_space", "\u3000", "\\u{3000}"},
        EscapeCase{"line_and_paragraph_separator", "\u2028\u2029", "\\u{2028}\\u{2029}"},
        EscapeCase{"combining_mark_alone", "\u0301", "\\u{301}"},
        EscapeCase{"combining_mark_after_letter", "e\u0301", "e\\u{301}"},
        EscapeCase{"variation_selector", "\u2764\ufe0f", "\u2764\\u{fe0f}"},
        EscapeCase{"private_use", "\ue000\U000F0000", "\\u{e000}\\u{f0000}"},
        EscapeCase{"unassigned", "\u0378", "\\u{378}"},
        EscapeCase{"noncharacter", "\U0010FFFF", "\\u{10ffff}"},
        EscapeCase{"emoji", "\U0001F3AE\U0001F680", "\U0001F3AE\U0001F680"},
        EscapeCase{"non_ascii_letters", "ñandú Ωμέγα 日本語 한국어", "ñandú Ωμέγα 日本語 한국어"},
        EscapeCase{"precomposed_letter", "\u00e9", "\u00e9"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// Each element is quoted, the elements are joined with ", " inside square brackets, and an empty
// list gives "[]".
TEST(FormatArgumentList, JoinsQuotedElements) {
  EXPECT_EQ(format_argument_list({"/opt/app/bin/app", "lumivane://open/home.html"}),
            "[\"/opt/app/bin/app\", \"lumivane://open/home.html\"]");
  EXPECT_EQ(format_argument_list({"/bin/app"}), "[\"/bin/app\"]");
  EXPECT_EQ(format_argument_list({}), "[]");
}

// One case: the argument list and the index of the expected deep link, or nullopt when none should
// match.
struct CaptureCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::size_t> expected;
};

class FindDeepLink : public testing::TestWithParam<CaptureCase> {};

TEST_P(FindDeepLink, FirstByteExactPrefixMatch) {
  EXPECT_EQ(find_deep_link(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindDeepLink,
    testing::Values(
        CaptureCase{"no_arguments", {"/bin/app"}, std::nullopt},
        CaptureCase{"one_link", {"/bin/app", "lumivane://open/home.html"}, 1},
        CaptureCase{"first_of_two", {"/bin/app", "lumivane://a", "lumivane://b"}, 1},
        CaptureCase{"after_another_argument", {"/bin/app", "--x", "lumivane://a"}, 2},
        CaptureCase{"prefix_alone", {"/bin/app", "lumivane://"}, 1},
        CaptureCase{"upper_case", {"/bin/app", "LUMIVANE://a"}, std::nullopt},
        CaptureCase{"one_slash", {"/bin/app", "lumivane:/a"}, std::nullopt},
        CaptureCase{"leading_blank", {"/bin/app", " lumivane://a"}, std::nullopt},
        CaptureCase{"shorter_than_prefix", {"/bin/app", "lumivane:/"}, std::nullopt},
        CaptureCase{"percent_encoded", {"/bin/app", "lumivane%3A//a"}, std::nullopt},
        CaptureCase{"argument_zero", {"lumivane://self", "lumivane://a"}, 0},
        CaptureCase{"quote_and_backslash", {"/bin/app", "lumivane://a\"b\\c"}, 1}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

// Valid UTF-8 gives nullopt. Otherwise the report names the argument index and shows the text in
// quotes, with each invalid byte written as \xNN. Each malformed sequence in the loop, from a lone
// continuation byte to a cut-off sequence, must produce a report.
TEST(InvalidUtf8Report, NamesTheArgumentAndShowsRawBytes) {
  EXPECT_EQ(invalid_utf8_report(0, "ok ñ \U0001F680"), std::nullopt);
  EXPECT_EQ(invalid_utf8_report(2, "ab\xff"), "argument 2 is not valid UTF-8: \"ab\\xff\"");
  for (std::string bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80", "\x80"})
    EXPECT_TRUE(invalid_utf8_report(1, bad).has_value()) << testing::PrintToString(bad);
}

// link() reads and writes a stored slot that persists between calls, and take() returns the value
// and empties the slot. The first check assumes nothing earlier in this test process stored a
// link.
TEST(InitialDeepLink, StoredOnceThenTakenForGood) {
  EXPECT_EQ(lock_initial_deep_link().link(), std::nullopt);
  lock_initial_deep_link().link() = "lumivane://open/chat.html?id=5";
  EXPECT_EQ(lock_initial_deep_link().take(), "lumivane://open/chat.html?id=5");
  EXPECT_EQ(lock_initial_deep_link().take(), std::nullopt);
}

}  // namespace
}  // namespace lumivane
