/*
 * Tests the readers that pull typed values out of a command's JSON arguments. call_with sets the
 * command name "plugin:test|run", so each error text can be checked in full as "invalid argument
 * `key` of command `name`: reason".
 */
#include <gtest/gtest.h>

#include "shell/modules/module_args.h"

namespace {

using shell::CommandInvocation;
using Json = nlohmann::ordered_json;

CommandInvocation call_with(const char* arguments) {
  CommandInvocation call;
  call.command = "plugin:test|run";
  call.arguments = Json::parse(arguments);
  return call;
}

// A null value and a missing key both give an empty optional. A value of the wrong type gives an
// error naming the expected and the found JSON type.
TEST(ModuleArgs, OptionalValuesAndTheirErrors) {
  CommandInvocation call = call_with(R"({"s":"x","n":null,"b":true,"num":2.5,"bad":1})");
  EXPECT_EQ(*shell::optional_string(call, "s").value(), "x");
  EXPECT_FALSE(shell::optional_string(call, "n").value());        // null is absent
  EXPECT_FALSE(shell::optional_string(call, "missing").value());  // so is a missing key
  EXPECT_TRUE(*shell::optional_bool(call, "b").value());
  EXPECT_EQ(*shell::optional_number(call, "num").value(), 2.5);
  EXPECT_EQ(shell::optional_string(call, "bad").error(),
            "invalid argument `bad` of command `plugin:test|run`: expected a string, found number");
  EXPECT_EQ(shell::optional_bool(call, "s").error(),
            "invalid argument `s` of command `plugin:test|run`: expected a boolean, found string");
}

// optional_object gives a pointer to the member, or nullptr for null or missing. Arrays, strings
// and numbers give the same "expected an object" error.
TEST(ModuleArgs, OptionsRecords) {
  CommandInvocation call = call_with(R"({"o":{"a":1}})");
  EXPECT_EQ(*shell::optional_object(call, "o").value(), Json::parse(R"({"a":1})"));
  EXPECT_EQ(shell::optional_object(call_with(R"({"o":null})"), "o").value(), nullptr);
  EXPECT_EQ(shell::optional_object(call_with("{}"), "o").value(), nullptr);
  for (const char* args : {R"({"o":[]})", R"({"o":"x"})", R"({"o":1})"})
    EXPECT_EQ(shell::optional_object(call_with(args), "o").error(),
              "invalid argument `o` of command `plugin:test|run`: expected an object")
        << args;
}

// Whole numbers from 0 to 4294967295 pass, including 7.0 written with a decimal point. Negatives,
// 2^32, fractions, strings and a missing key fail.
TEST(ModuleArgs, UnsignedIntegers) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"k":0})", true},        {R"({"k":4294967295})", true}, {R"({"k":7.0})", true},
      {R"({"k":-1})", false},      {R"({"k":4294967296})", false}, {R"({"k":1.5})", false},
      {R"({"k":"1"})", false},     {R"({})", false},
  };
  for (auto [args, ok] : cases) EXPECT_EQ(shell::required_uint(call_with(args), "k").ok(), ok) << args;
  EXPECT_EQ(shell::required_uint(call_with("{}"), "k").error(),
            "invalid argument `k` of command `plugin:test|run`: missing required key");
}

// resource_id checks a JSON value it is given rather than a key, and unlike required_uint it
// rejects 1.0. member_in gives nullptr for a null member, a missing key or a null object.
TEST(ModuleArgs, ResourceIds) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true}, {"4294967295", true}, {"4294967296", false}, {"-1", false}, {"1.0", false}, {"\"1\"", false},
  };
  CommandInvocation call = call_with("{}");
  for (auto [value, ok] : cases) EXPECT_EQ(shell::resource_id(call, "rid", Json::parse(value)).ok(), ok) << value;
  EXPECT_EQ(shell::resource_id(call, "rid", Json(-1)).error(),
            "invalid argument `rid` of command `plugin:test|run`: expected a resource id");
  Json object = Json::parse(R"({"a":1,"n":null})");
  EXPECT_EQ(*shell::member_in(&object, "a"), 1);
  EXPECT_EQ(shell::member_in(&object, "n"), nullptr);
  EXPECT_EQ(shell::member_in(&object, "missing"), nullptr);
  EXPECT_EQ(shell::member_in(nullptr, "a"), nullptr);
}

// Any non-string element fails the whole list. Raw-byte arguments and non-object JSON fail with
// different reasons.
TEST(ModuleArgs, StringListsAndNonObjects) {
  EXPECT_EQ(shell::string_list(call_with(R"({"p":["a","b"]})"), "p").value(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(shell::string_list(call_with(R"({"p":["a",1]})"), "p").ok());
  EXPECT_FALSE(shell::string_list(call_with(R"({"p":"a"})"), "p").ok());
  CommandInvocation raw = call_with("{}");
  raw.raw_arguments = std::vector<std::uint8_t>{1, 2};
  EXPECT_EQ(shell::optional_string(raw, "s").error(),
            "invalid argument `s` of command `plugin:test|run`: the arguments are raw bytes, not a JSON object");
  EXPECT_EQ(shell::optional_bool(call_with("[1]"), "b").error(),
            "invalid argument `b` of command `plugin:test|run`: the arguments are not a JSON object");
}

}  // namespace
