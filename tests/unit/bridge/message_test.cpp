/*
 * Tests the two parsing steps behind admission. read_message_head splits a text into key, document
 * address, command and arguments lines, checks that the key matches exactly and that the command
 * is a JSON string of at most 65536 bytes, and reads "?count" announcements and "#ticket" pieces,
 * leaving the arguments as text. decode_arguments then turns that text into either a JSON object
 * or, after a leading "b", base64 raw bytes, refusing oversized, overdeep or overcrowded input
 * with a fixed reason.
 */
#include "shell/bridge/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view kKey = "k3y";
const std::string kLocal = "k3y\napp://localhost/index.html\n";

// `head` and then `count` times `c` (GCC 12 warns wrongly on "x" + std::string(n, c)).
std::string repeated(std::string head, std::size_t count, char c, std::string_view tail = "") {
  head.append(count, c);
  head.append(tail);
  return head;
}

// Accepted when `error` is empty, otherwise refused with exactly that reason.
template <typename Outcome>
void expect_outcome(const Outcome& outcome, const std::string& error) {
  if (error.empty()) {
    EXPECT_TRUE(outcome.ok()) << outcome.error();
  } else {
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "bridge message refused: " + error);
  }
}

// A message text, or an arguments text, and how it is judged.
struct TextCase {
  const char* name;
  std::string text;
  std::string error;  // empty: accepted
};

class ReadHead : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadHead, RefusesWhatIsMalformed) {
  expect_outcome(shell::read_message_head(GetParam().text, kKey), GetParam().error);
}

// A key that merely starts with "k3y" is refused, so the key line is compared whole. The command
// line is parsed as JSON, so an unquoted name, a number or null is not a name, and 70000
// characters exceed the 65536-byte cap. An announcement must be all digits and fit its count, and
// "99999999999999999999999" is beyond even an unsigned 64-bit value (about 1.8e19). A ticket must
// be a non-negative number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadHead,
    ::testing::Values(
        TextCase{"plain", kLocal + "\"get_app_info\"\n{}", ""},
        TextCase{"announced", kLocal + "\"x\"\n?123", ""},
        TextCase{"empty_text", "", "missing or wrong invoke key"},
        TextCase{"no_key", "\napp://localhost/\n\"x\"\n{}", "missing or wrong invoke key"},
        TextCase{"wrong_key", "k3x\napp://localhost/\n\"x\"\n{}", "missing or wrong invoke key"},
        TextCase{"longer_key", "k3yy\napp://localhost/\n\"x\"\n{}", "missing or wrong invoke key"},
        TextCase{"key_only", "k3y", "missing or wrong invoke key"},
        TextCase{"no_command_line", "k3y\napp://localhost/", "malformed message"},
        TextCase{"no_arguments_line", "k3y\napp://localhost/\n\"x\"", "malformed message"},
        TextCase{"no_command", kLocal + "\n{}", "no command name"},
        TextCase{"command_number", kLocal + "7\n{}", "the command name is not a string"},
        TextCase{"command_null", kLocal + "null\n{}", "the command name is not a string"},
        TextCase{"command_not_json", kLocal + "get_app_info\n{}", "the command name is not a string"},
        TextCase{"command_too_long", repeated(kLocal + "\"", 70000, 'a', "\"\n{}"),
                 "the command name is longer than 65536 bytes"},
        TextCase{"announced_not_a_number", kLocal + "\"x\"\n?12a", "malformed message"},
        TextCase{"announced_empty", kLocal + "\"x\"\n?", "malformed message"},
        TextCase{"announced_beyond_range", kLocal + "\"x\"\n?99999999999999999999999", "malformed message"},
        TextCase{"piece", kLocal + "#7\nbAAAA", ""},
        TextCase{"piece_without_ticket", kLocal + "#\nbAAAA", "malformed message"},
        TextCase{"piece_ticket_not_a_number", kLocal + "#7a\nbAAAA", "malformed message"},
        TextCase{"piece_ticket_negative", kLocal + "#-7\nbAAAA", "malformed message"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadHeadValues, GivesTheDocumentTheNameAsSentAndLeavesTheArgumentsAlone) {
  // The address keeps its query and fragment, the command is unescaped with its space and case as
  // sent, and the arguments stay as their raw text.
  std::string text = "k3y\nhttp://127.0.0.1:8/a?b#c\n\" Get_App_Info\\n\"\n{\"z\":1,\"a\":[true]}";
  auto head = shell::read_message_head(text, kKey);
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(head.value().url, "http://127.0.0.1:8/a?b#c");
  EXPECT_EQ(head.value().command, " Get_App_Info\n");
  EXPECT_EQ(head.value().arguments, R"({"z":1,"a":[true]})");
  EXPECT_FALSE(head.value().announced_length);

  auto announced = shell::read_message_head(kLocal + "\"x\"\n?60000000", kKey);
  ASSERT_TRUE(announced.ok());
  EXPECT_EQ(announced.value().announced_length, 60000000u);
}

TEST(ReadHeadValues, AnEmptyExpectedKeyAdmitsNothing) {
  // With an empty expected key, a text whose key line is empty still does not match.
  EXPECT_FALSE(shell::read_message_head("\napp://localhost/\n\"x\"\n{}", "").ok());
}

class DecodeArguments : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeArguments, RefusesWhatIsMalformedOrTooCostly) {
  expect_outcome(shell::decode_arguments(GetParam().text), GetParam().error);
}

// nested(200) puts 200 arrays inside the "a" value, 201 levels with the object, which is over the
// 128 limit.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// Builds {"a":[0,0,...]} with `count` zeros, for probing the element limit from both sides.
std::string elements(std::size_t count) {
  std::string text = R"({"a":[)";
  for (std::size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
  return text + "]}";
}

// Raw bytes are "b" plus base64 whose length is a multiple of four, with '=' only at the end and
// no white space, so "bAAA" (three characters) fails and a lone "b" is zero bytes. Brackets inside
// strings, even after an escaped quote, are text and add no depth. "b" plus kMaxArgumentBytes
// characters is one byte over the size cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeArguments,
    ::testing::Values(
        TextCase{"object", R"({"a":1})", ""},
        TextCase{"empty_object", "{}", ""},
        TextCase{"bytes", "bAP8=", ""},
        TextCase{"empty_bytes", "b", ""},
        TextCase{"empty", "", "the arguments are neither an object nor raw bytes"},
        TextCase{"array", "[1]", "the arguments are neither an object nor raw bytes"},
        TextCase{"string", R"("a")", "the arguments are neither an object nor raw bytes"},
        TextCase{"null", "null", "the arguments are neither an object nor raw bytes"},
        TextCase{"garbage", "{nope", "the arguments are not valid JSON"},
        TextCase{"trailing", "{} x", "the arguments are not valid JSON"},
        TextCase{"base64_bad_length", "bAAA", "raw bytes are not valid base64"},
        TextCase{"base64_bad_char", "bAA*=", "raw bytes are not valid base64"},
        TextCase{"base64_padding_inside", "bA=AAAAAA", "raw bytes are not valid base64"},
        TextCase{"base64_white_space", "bAAA AAAA", "raw bytes are not valid base64"},
        TextCase{"deep", R"({"a":)" + nested(200) + "}", "nested deeper than 128 levels"},
        TextCase{"deep_inside_string_is_text", repeated(R"({"a":")", 300, '[', "\"}"), ""},
        TextCase{"escaped_quote_in_string", R"({"a":"\"[[[","b":1})", ""},
        TextCase{"many_elements_at_the_limit", elements(shell::kMaxArgumentElements - 2), ""},
        TextCase{"too_many_elements", elements(shell::kMaxArgumentElements + 1), "more than 1048576 elements"},
        TextCase{"too_large", repeated("b", shell::kMaxArgumentBytes, 'A'),
                 "the arguments are larger than 128 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeArgumentsValues, KeepsOrderAndDecodesBytesExactly) {
  auto decoded = shell::decode_arguments(R"({"z":1,"a":[true]})");
  ASSERT_TRUE(decoded.ok());
  // dump keeps "z" before "a", so the object keeps the order it was sent in.
  EXPECT_EQ(decoded.value().object.dump(), R"({"z":1,"a":[true]})");
  EXPECT_FALSE(decoded.value().raw);

  struct Bytes {
    std::string base64;
    std::vector<std::uint8_t> bytes;
  };
  // Covers the empty payload, '=' padding, whole groups and the '+' and '/' characters, each
  // decoded byte for byte.
  for (const Bytes& b : {Bytes{"b", {}}, Bytes{"bAQ==", {1}}, Bytes{"bAQL/", {1, 2, 255}},
                         Bytes{"bAAECAw==", {0, 1, 2, 3}}, Bytes{"b+/79", {0xfb, 0xfe, 0xfd}}}) {
    auto raw = shell::decode_arguments(b.base64);
    ASSERT_TRUE(raw.ok()) << b.base64;
    EXPECT_EQ(*raw.value().raw, b.bytes) << b.base64;
  }
}

TEST(DecodeArgumentsValues, AMegabyteOfArgumentsIsFine) {
  // One MiB of string sits well inside the 128 MiB and element caps and comes back whole.
  std::string big(1 << 20, 'a');
  auto decoded = shell::decode_arguments(R"({"blob":")" + big + "\"}");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().object["blob"].get<std::string>().size(), big.size());
}

}  // namespace
