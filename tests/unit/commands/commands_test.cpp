/*
 * Tests the native command set: name matching, the constant and device-info JSON answers, and
 * dispatch_command through a helper that turns the captured reply into a string. An unknown name
 * must come back unhandled with the invocation untouched, and a handled one answers once, either
 * inline or through a task. The deep-link case depends on the process-wide initial link, which the
 * first dispatch consumes. The device cases set and clear COMPUTERNAME in the process environment.
 */
#include "src/commands/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "src/app/initial_deep_link.h"
#include "tests/unit/bridge/capture_reply.h"

namespace {

using lumivane::NativeCommand;
using test_support::Captured;

// One row: the label used as the test name, the name to look up, and the command it must match, or
// nullopt.
struct MatchCase {
  const char* label;
  std::string name;
  std::optional<NativeCommand> expected;
};

class Match : public ::testing::TestWithParam<MatchCase> {};

// Matching is exact on bytes: a change of case, a blank, an embedded NUL, or a name of the right
// length with other bytes all miss.
TEST_P(Match, ByLengthAndExactBytes) { EXPECT_EQ(lumivane::match_command(GetParam().name), GetParam().expected); }

// The other_12_bytes and other_16_bytes rows have the same length as real names, so they fail only
// on the bytes themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, Match,
    ::testing::Values(MatchCase{"exit_app", "exit_app", NativeCommand::exit_app},
                      MatchCase{"get_app_info", "get_app_info", NativeCommand::get_app_info},
                      MatchCase{"get_app_icon", "get_app_icon", NativeCommand::get_app_icon},
                      MatchCase{"get_device_info", "get_device_info", NativeCommand::get_device_info},
                      MatchCase{"get_current_game", "get_current_game", NativeCommand::get_current_game},
                      MatchCase{"stop_game_detector", "stop_game_detector", NativeCommand::stop_game_detector},
                      MatchCase{"start_game_detector", "start_game_detector", NativeCommand::start_game_detector},
                      MatchCase{"get_initial_deep_link", "get_initial_deep_link", NativeCommand::get_initial_deep_link},
                      MatchCase{"wrong_case", "Get_App_Info", std::nullopt},
                      MatchCase{"upper", "EXIT_APP", std::nullopt},
                      MatchCase{"leading_blank", " exit_app", std::nullopt},
                      MatchCase{"trailing_blank", "get_app_info ", std::nullopt},
                      MatchCase{"other_12_bytes", "get_app_name", std::nullopt},
                      MatchCase{"other_16_bytes", "get_current_gam3", std::nullopt},
                      MatchCase{"other_length", "get_app", std::nullopt},
                      MatchCase{"nul_inside", std::string("exit_ap\0", 8), std::nullopt},
                      MatchCase{"plugin_name", "plugin:app|version", std::nullopt},
                      MatchCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Answers, AppInfoIsConstant) {
  EXPECT_EQ(lumivane::app_info_json(), R"({"name":"Lumivane","version":"1.0.3","platform":"desktop"})");
}

// One row: the COMPUTERNAME value (nullopt for unset) and the hostname expected as JSON text.
struct DeviceCase {
  const char* label;
  std::optional<std::string> computer_name;
  std::string hostname_json;
};

class Device : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(Device, HostnameFromComputerName) {
  const auto& c = GetParam();
  // nullopt becomes a null pointer, which is treated the same as an unset variable.
  auto info = lumivane::read_device_info(c.computer_name ? c.computer_name->c_str() : nullptr);
  EXPECT_EQ(lumivane::device_info_json(info),
            R"({"os":"linux","arch":"x86_64","family":"unix","hostname":)" + c.hostname_json + "}");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Device,
    ::testing::Values(DeviceCase{"unset", std::nullopt, R"("unknown")"},
                      DeviceCase{"empty", "", R"("")"},
                      DeviceCase{"invalid_utf8", "host\xFF", R"("unknown")"},
                      DeviceCase{"overlong_utf8", "\xC0\xAF", R"("unknown")"},
                      DeviceCase{"plain", "DESKTOP-42", R"("DESKTOP-42")"},
                      DeviceCase{"escaped", "a\"b\\c\nd\te\x1f/", R"("a\"b\\c\nd\te\u001f/")"},
                      DeviceCase{"non_ascii", "m\xC3\xA1quina-\xF0\x9F\x8E\xAE", "\"m\xC3\xA1quina-\xF0\x9F\x8E\xAE\""}),
    [](const auto& info) { return std::string(info.param.label); });

// Returns "ok:" or "error:" followed by the payload, or a marker when the command was not handled
// or never answered, so each outcome compares as a single string.
std::string dispatch(const std::string& name, nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
  std::shared_ptr<Captured> captured;
  shell::CommandInvocation invocation;
  invocation.command = name;
  invocation.arguments = std::move(args);
  invocation.reply = test_support::capture_reply(captured);
  if (!lumivane::dispatch_command(std::move(invocation))) {
    // Not handled: the invocation is left as it was, unanswered, for the shell.
    EXPECT_EQ(invocation.command, name);
    EXPECT_FALSE(invocation.reply.answered());
    return "<not handled>";
  }
  // A handled command that never answers shows up as "<no answer>" instead of reading an empty
  // answer.
  if (!test_support::wait_for_answer(*captured)) return "<no answer>";
  return (captured->answer->ok ? "ok:" : "error:") + captured->answer->payload;
}

TEST(Dispatch, InlineCommandsIgnoreTheirArguments) {
  nlohmann::ordered_json junk = {{"a", 1}, {"exePath", nullptr}, {"nested", {{"x", {1, 2}}}}};
  // Junk arguments give the same result as none.
  EXPECT_EQ(dispatch("get_app_info", junk), dispatch("get_app_info"));
  EXPECT_EQ(dispatch("get_app_info"), "ok:" + lumivane::app_info_json());
  // Clearing the variable first makes the hostname "unknown" whatever the environment held before.
  unsetenv("COMPUTERNAME");
  EXPECT_EQ(dispatch("get_device_info", junk), R"(ok:{"os":"linux","arch":"x86_64","family":"unix","hostname":"unknown"})");
  setenv("COMPUTERNAME", "box", 1);  // read anew on every call
  EXPECT_EQ(dispatch("get_device_info"), R"(ok:{"os":"linux","arch":"x86_64","family":"unix","hostname":"box"})");
  unsetenv("COMPUTERNAME");
  EXPECT_EQ(dispatch("exit_app"), "ok:null");  // no application here: nothing to end
}

TEST(Dispatch, UnknownNamesAreLeftToTheShell) {
  // Every one of these is left unhandled, including the empty name and the near misses.
  for (const char* name : {"", "Get_App_Info", " get_app_info", "get_app_name", "get_current_gam3", "nope"})
    EXPECT_EQ(dispatch(name), "<not handled>") << name;
}

TEST(Dispatch, InitialDeepLinkIsTakenOnce) {
  // Seeds the shared initial link. The embedded quotes show that the answer is JSON-encoded.
  lumivane::lock_initial_deep_link().link() = "lumivane://join/\"42\"";
  EXPECT_EQ(dispatch("get_initial_deep_link"), R"(ok:"lumivane://join/\"42\"")");
  // The first call took the link, so later calls answer null, with or without arguments.
  EXPECT_EQ(dispatch("get_initial_deep_link", {{"x", 1}}), "ok:null");
  EXPECT_EQ(dispatch("get_initial_deep_link"), "ok:null");
}

TEST(Dispatch, TaskCommandsAnswerThroughTheRunTime) {
  // No application, so no managed state: the task answers the state error.
  EXPECT_EQ(dispatch("get_current_game"),
            "error:state `state` of command `get_current_game` is not managed by the application");
  // An empty exePath is accepted and the task answers null. With the key missing, the task answers
  // the same message format that string_argument produces in the router tests.
  EXPECT_EQ(dispatch("get_app_icon", {{"exePath", ""}}), "ok:null");
  EXPECT_EQ(dispatch("get_app_icon"), "error:invalid argument `exePath` of command `get_app_icon`: missing required key");
}

}  // namespace
