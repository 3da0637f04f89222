/*
 * Tests the game detector's background thread and the commands built on it. The Detector fixture
 * redirects standard output so it can read back the start and stop lines each thread prints. It
 * starts threads through a testing hook with a chosen period between checks. In TearDown it clears
 * the shared running flag and waits until no detector thread is left, so no test's threads outlive
 * it. The remaining tests check the current-game JSON, the answers sent through a captured reply
 * channel, the error when no state is managed, and get_app_icon's argument handling on a runtime.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "src/game_detector/commands.h"
#include "src/game_detector/detector_testing.h"
#include "tests/unit/bridge/capture_reply.h"
#include "tests/unit/game_detector/stdout_capture.h"
#include "tests/unit/runtime/eventually.h"

namespace {

using namespace std::chrono_literals;
using lumivane::GameDetectorState;
using test_support::Captured;
using test_support::eventually;

// The exact line a detector thread prints when it starts; counts compare whole captured lines byte
// for byte.
const std::string kStarted = "[GameDetector] \xF0\x9F\x8E\xAE Iniciado";
const std::string kStopped = "[GameDetector] Detenido";

// Reads the running flag under the state's lock, so the read does not race with the detector
// thread.
bool running(GameDetectorState& state) {
  return state.with_lock([](GameDetectorState::Fields& f) { return f.running; });
}

// Clearing the flag only asks the thread to end; the thread sees it at its next check, so callers
// wait with eventually for the live thread count to reach zero.
void stop(GameDetectorState& state) {
  state.with_lock([](GameDetectorState::Fields& f) { f.running = false; });
}

class Detector : public ::testing::Test {
 protected:
  // Stop comes before the wait, because the wait can only succeed once the flag is cleared. stdout
  // is restored last, so the stop lines printed meanwhile still land in the capture.
  void TearDown() override {
    stop(*state);
    EXPECT_TRUE(eventually([] { return lumivane::testing::live_detector_threads() == 0; }));
    capture.restore();
  }
  // Starts a detector on this fixture's shared state, sleeping the given period between checks of
  // the flag.
  void start(std::chrono::milliseconds period) {
    lumivane::testing::start_detector_with_period(nullptr, state, period);
  }
  // Rereads the whole capture file on each call, so it also counts lines written since the last
  // call.
  std::size_t count(const std::string& line) {
    auto all = capture.lines();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
  }

  test_support::StdoutCapture capture;
  lumivane::SharedGameDetectorState state = std::make_shared<GameDetectorState>();
};

// A second start while the flag is set must leave one live thread and no second start line; the
// exact two-line capture checks both.
TEST_F(Detector, StartWhileRunningStartsNothing) {
  start(100ms);
  ASSERT_TRUE(eventually([&] { return count(kStarted) == 1; }));
  start(100ms);
  EXPECT_EQ(lumivane::testing::live_detector_threads(), 1);
  stop(*state);
  ASSERT_TRUE(eventually([] { return lumivane::testing::live_detector_threads() == 0; }));
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{kStarted, kStopped}));
}

// The stop may come before the thread's first check, yet both lines must still appear, in this
// order.
TEST_F(Detector, StartThenStopAtOnceEndsWithBothLines) {
  start(100ms);
  stop(*state);
  ASSERT_TRUE(eventually([] { return lumivane::testing::live_detector_threads() == 0; }));
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{kStarted, kStopped}));
}

// With a 300 ms period, the thread is asleep after 30 ms, so the flag is already false but the
// stop line only appears once the thread wakes; 2 s leaves room for the rest of the period and for
// scheduling.
TEST_F(Detector, StopWhileAsleepTakesEffectAtTheNextCheck) {
  start(300ms);
  ASSERT_TRUE(eventually([&] { return count(kStarted) == 1; }));
  std::this_thread::sleep_for(30ms);  // past the first check, into the sleep
  stop(*state);
  EXPECT_FALSE(running(*state));
  EXPECT_EQ(count(kStopped), 0u);  // not yet: the thread is asleep
  auto stopped_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return count(kStopped) == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 2s);
}

// The stop and the new start both happen while the first thread sleeps, so when it wakes the flag
// is true again and it keeps running beside the second. One later stop then ends both, giving two
// stop lines.
TEST_F(Detector, StopAndStartWithinOnePeriodLeaveTwoThreadsThatBothStop) {
  const auto period = 400ms;
  start(period);
  ASSERT_TRUE(eventually([&] { return count(kStarted) == 1; }));
  std::this_thread::sleep_for(30ms);  // the first thread is asleep
  stop(*state);
  start(period);
  ASSERT_TRUE(eventually([&] { return count(kStarted) == 2; }));
  EXPECT_EQ(lumivane::testing::live_detector_threads(), 2);
  std::this_thread::sleep_for(period * 2);  // the old one woke, found the flag set again, and goes on
  EXPECT_EQ(lumivane::testing::live_detector_threads(), 2);
  EXPECT_EQ(count(kStopped), 0u);
  stop(*state);
  ASSERT_TRUE(eventually([] { return lumivane::testing::live_detector_threads() == 0; }));
  EXPECT_EQ(count(kStopped), 2u);
}

TEST(CurrentGame, WritesTheFourMembersInOrder) {
  EXPECT_EQ(lumivane::current_game_json(std::nullopt), "null");
  lumivane::DetectedGame game{"game.exe", "C:\\Games\\\"x\"\\game.exe", "T\xC3\xADtulo\n\x01",
                              std::numeric_limits<std::uint64_t>::max()};
  EXPECT_EQ(lumivane::current_game_json(game),
            R"({"exe_name":"game.exe","exe_path":"C:\\Games\\\"x\"\\game.exe","window_title":"T)"
            "\xC3\xAD"
            R"(tulo\n\u0001","detected_at":18446744073709551615})");
}

// Two answers with the same payload show that answering reads current_game without clearing it.
TEST(CurrentGame, AnswersACopyAndKeepsTheRecord) {
  GameDetectorState state;
  state.with_lock([](GameDetectorState::Fields& f) { f.current_game = lumivane::DetectedGame{"a", "b", "c", 7}; });
  for (int i = 0; i < 2; ++i) {
    std::shared_ptr<Captured> captured;
    shell::ReplyChannel reply = test_support::capture_reply(captured);
    lumivane::answer_current_game(reply, state);
    ASSERT_TRUE(test_support::wait_for_answer(*captured));
    EXPECT_EQ(captured->answer->payload, R"({"exe_name":"a","exe_path":"b","window_title":"c","detected_at":7})");
  }
}

// Runs a command against a fresh captured reply and returns "ok:" or "error:" followed by the
// payload, or "<no answer>" if wait_for_answer gives up.
std::string answer_of(const std::function<void(shell::ReplyChannel&)>& run) {
  std::shared_ptr<Captured> captured;
  shell::ReplyChannel reply = test_support::capture_reply(captured);
  run(reply);
  if (!test_support::wait_for_answer(*captured)) return "<no answer>";
  return (captured->answer->ok ? "ok:" : "error:") + captured->answer->payload;
}

// Stop with no thread still answers null. Start answers true both times, though the second start
// adds no thread.
TEST_F(Detector, StartCommandAnswersTrueTwiceWithOneThreadAndStopAnswersNull) {
  EXPECT_EQ(answer_of([&](auto& r) { lumivane::answer_stop_game_detector(r, *state); }), "ok:null");
  EXPECT_EQ(lumivane::testing::live_detector_threads(), 0);
  EXPECT_EQ(answer_of([&](auto& r) { lumivane::answer_start_game_detector(r, nullptr, state); }), "ok:true");
  EXPECT_EQ(answer_of([&](auto& r) { lumivane::answer_start_game_detector(r, nullptr, state); }), "ok:true");
  EXPECT_EQ(lumivane::testing::live_detector_threads(), 1);
  EXPECT_EQ(answer_of([&](auto& r) { lumivane::answer_stop_game_detector(r, *state); }), "ok:null");
  EXPECT_FALSE(running(*state));
}

// Each command is invoked with no state attached and must answer the same error naming itself; the
// pairs hold function pointers, so one loop body covers all three.
TEST(TaskCommands, WithoutManagedStateAnswerTheMissingStateError) {
  for (auto [name, body] : {std::pair{"get_current_game", &lumivane::get_current_game},
                            std::pair{"stop_game_detector", &lumivane::stop_game_detector},
                            std::pair{"start_game_detector", &lumivane::start_game_detector}}) {
    std::shared_ptr<Captured> captured;
    shell::CommandInvocation invocation;
    invocation.command = name;
    invocation.reply = test_support::capture_reply(captured);
    body(std::move(invocation));
    ASSERT_TRUE(test_support::wait_for_answer(*captured));
    EXPECT_EQ(captured->answer->payload,
              std::string("state `state` of command `") + name + "` is not managed by the application");
  }
}

// One icon case: test name, JSON arguments, whether raw bytes are also set, and the expected
// answer prefixed with "ok:" or "error:".
struct IconCase {
  const char* name;
  nlohmann::ordered_json args;
  bool raw;
  std::string expected;
};

class AppIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(AppIcon, AnswersNullOrTheArgumentError) {
  // Being static, one two-worker runtime is built on first use and shared by every case.
  static shell::Runtime runtime({.workers = 2});
  const IconCase& c = GetParam();
  std::shared_ptr<Captured> captured;
  shell::CommandInvocation invocation;
  invocation.command = "get_app_icon";
  invocation.arguments = c.args;
  // With raw bytes set, the command rejects the arguments before looking at the JSON object.
  if (c.raw) invocation.raw_arguments = std::vector<std::uint8_t>{1, 2};
  invocation.reply = test_support::capture_reply(captured);
  lumivane::get_app_icon(runtime, std::move(invocation));
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  EXPECT_EQ((captured->answer->ok ? "ok:" : "error:") + captured->answer->payload, c.expected);
}

// Shared prefix; each error case appends its reason.
const std::string kIconError = "error:invalid argument `exePath` of command `get_app_icon`: ";

// A path that names no file, or a file that gives no icon, answers null rather than an error, and
// extra members are ignored; only a missing or non-string exePath is an error. The last lambda
// turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppIcon,
    ::testing::Values(
        IconCase{"empty_path", {{"exePath", ""}}, false, "ok:null"},
        IconCase{"missing_file", {{"exePath", "/no/such/file.exe"}}, false, "ok:null"},
        IconCase{"real_file_extra_members", {{"exePath", "/bin/sh"}, {"other", 1}}, false, "ok:null"},
        IconCase{"no_key", nlohmann::ordered_json::object(), false, kIconError + "missing required key"},
        IconCase{"number", {{"exePath", 5}}, false, kIconError + "expected a string, found number"},
        IconCase{"null", {{"exePath", nullptr}}, false, kIconError + "expected a string, found null"},
        IconCase{"raw_bytes", nlohmann::ordered_json::object(), true,
                 kIconError + "the arguments are raw bytes, not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

// The runtime is shut down before the command runs, so the icon task is cancelled and the
// cancellation text comes back as the error; only its fixed start and end are compared.
TEST(AppIconShutdown, ACancelledIconTaskAnswersTheRunTimesText) {
  shell::Runtime runtime({.workers = 1});
  runtime.shutdown();
  std::shared_ptr<Captured> captured;
  shell::CommandInvocation invocation;
  invocation.command = "get_app_icon";
  invocation.arguments = {{"exePath", "/bin/sh"}};
  invocation.reply = test_support::capture_reply(captured);
  lumivane::get_app_icon(runtime, std::move(invocation));
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  EXPECT_FALSE(captured->answer->ok);
  EXPECT_TRUE(captured->answer->payload.starts_with("task ") && captured->answer->payload.ends_with(" was cancelled"))
      << captured->answer->payload;
}

}  // namespace
