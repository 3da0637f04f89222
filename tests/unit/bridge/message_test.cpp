#include "shell/bridge/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view kKey = "k3y";

struct Case {
  const char* name;
  std::string text;
  std::string error;  // empty: accepted
};

class DecodeMessage : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeMessage, RefusesWhatIsMalformed) {
  const Case& c = GetParam();
  auto decoded = shell::decode_message(c.text, kKey);
  if (c.error.empty()) {
    EXPECT_TRUE(decoded.ok()) << decoded.error();
  } else {
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), "bridge message refused: " + c.error);
  }
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeMessage,
    ::testing::Values(
        Case{"plain", R"({"key":"k3y","command":"get_app_info","args":{}})", ""},
        Case{"no_args", R"({"key":"k3y","command":"x"})", ""},
        Case{"bytes", R"({"key":"k3y","command":"x","bytes":[0,255]})", ""},
        Case{"empty_bytes", R"({"key":"k3y","command":"x","bytes":[]})", ""},
        Case{"empty_text", "", "not valid JSON"},
        Case{"garbage", "{nope", "not valid JSON"},
        Case{"trailing", R"({"key":"k3y","command":"x"} x)", "not valid JSON"},
        Case{"array", R"(["k3y","x"])", "not a JSON object"},
        Case{"string", R"("text")", "not a JSON object"},
        Case{"null", "null", "not a JSON object"},
        Case{"no_key", R"({"command":"x","args":{}})", "missing or wrong invoke key"},
        Case{"wrong_key", R"({"key":"k3x","command":"x"})", "missing or wrong invoke key"},
        Case{"longer_key", R"({"key":"k3yy","command":"x"})", "missing or wrong invoke key"},
        Case{"key_not_string", R"({"key":1,"command":"x"})", "missing or wrong invoke key"},
        Case{"no_command", R"({"key":"k3y","args":{}})", "no command name"},
        Case{"command_number", R"({"key":"k3y","command":7})", "the command name is not a string"},
        Case{"command_null", R"({"key":"k3y","command":null})", "the command name is not a string"},
        Case{"args_array", R"({"key":"k3y","command":"x","args":[1]})",
             "the arguments are neither an object nor raw bytes"},
        Case{"args_string", R"({"key":"k3y","command":"x","args":"a"})",
             "the arguments are neither an object nor raw bytes"},
        Case{"args_null", R"({"key":"k3y","command":"x","args":null})",
             "the arguments are neither an object nor raw bytes"},
        Case{"bytes_not_array", R"({"key":"k3y","command":"x","bytes":"AAE="})",
             "the arguments are neither an object nor raw bytes"},
        Case{"bytes_out_of_range", R"({"key":"k3y","command":"x","bytes":[256]})",
             "raw bytes must be integers from 0 to 255"},
        Case{"bytes_negative", R"({"key":"k3y","command":"x","bytes":[-1]})",
             "raw bytes must be integers from 0 to 255"},
        Case{"bytes_fraction", R"({"key":"k3y","command":"x","bytes":[1.5]})",
             "raw bytes must be integers from 0 to 255"},
        Case{"both", R"({"key":"k3y","command":"x","args":{},"bytes":[]})", "both \"args\" and \"bytes\" given"},
        Case{"deep", R"({"key":"k3y","command":"x","args":{"a":)" + nested(200) + "}}", "nested deeper than 128 levels"},
        Case{"deep_inside_string_is_text", R"({"key":"k3y","command":"x","args":{"a":")" + std::string(300, '[') + "\"}}",
             ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeMessageValues, KeepsTheArgumentsInOrderAndTheNameAsSent) {
  auto decoded = shell::decode_message(R"({"key":"k3y","command":" Get_App_Info","args":{"z":1,"a":[true]}})", kKey);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().command, " Get_App_Info");
  EXPECT_EQ(decoded.value().arguments.dump(), R"({"z":1,"a":[true]})");
  EXPECT_FALSE(decoded.value().raw_arguments);

  auto raw = shell::decode_message(R"({"key":"k3y","command":"x","bytes":[1,2,255]})", kKey);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw.value().raw_arguments, (std::vector<std::uint8_t>{1, 2, 255}));
}

TEST(DecodeMessageValues, AnEmptyExpectedKeyAdmitsNothing) {
  EXPECT_FALSE(shell::decode_message(R"({"key":"","command":"x"})", "").ok());
}

TEST(DecodeMessageValues, AMegabyteOfArgumentsIsFine) {
  std::string big(1 << 20, 'a');
  auto decoded = shell::decode_message(R"({"key":"k3y","command":"x","args":{"blob":")" + big + "\"}}", kKey);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().arguments["blob"].get<std::string>().size(), big.size());
}

}  // namespace
