/*
 * Exercises routing and the reply channel through a shared reply-capture helper. Each routing case
 * builds an invocation with a captured reply, routes it from a local or remote call site, and
 * waits on the main context for exactly one answer. The reply-channel cases cover three things: a
 * channel dropped unanswered still answers an error, only the first answer counts across a move,
 * and an answer resolved on a worker thread is delivered only on the main context. Argument error
 * messages and compact JSON output are checked last.
 */
#include "shell/bridge/router.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/bridge/capture_reply.h"

namespace {

using test_support::Captured;

std::string g_last_handled;

// Takes "mine" and answers; leaves every other name alone.
bool test_handler(shell::CommandInvocation&& invocation) {
  // Returning false without touching the invocation leaves it to the router, which answers "not
  // found" to a local caller, as the local_not_found row shows.
  if (invocation.command != "mine") return false;
  g_last_handled = invocation.command;
  // The invocation is moved into a local first, so the answer goes out through the local's reply.
  shell::CommandInvocation taken = std::move(invocation);
  shell::resolve_command(taken.reply, std::string("\"handled\""));
  return true;
}

struct Case {
  const char* name;
  std::string command;
  shell::Origin origin;
  bool ok;
  std::string payload;
};

class Route : public ::testing::TestWithParam<Case> {};

TEST_P(Route, AnswersEveryCallOnce) {
  const Case& c = GetParam();
  shell::CommandAuthority authority;  // empty tables: every plugin command refused
  shell::ModuleTable modules;
  // With empty authority tables, a remote site is refused even for a name the handler would take.
  // Any "plugin:" name is refused even from a local site, as the rows below show.
  shell::Router router{&authority, test_handler, &modules};
  std::shared_ptr<Captured> captured;
  shell::CommandInvocation invocation;
  invocation.command = c.command;
  invocation.reply = test_support::capture_reply(captured);
  // The page URL is picked to agree with the origin field.
  shell::CallSite site{"main", "main", c.origin, c.origin == shell::Origin::local ? "app://localhost/" : "http://x/"};
  shell::route_invocation(router, std::move(invocation), site);
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  EXPECT_EQ(captured->answer->ok, c.ok);
  EXPECT_EQ(captured->answer->payload, c.payload);
  // A delivery count of one holds for every row, whether the call was handled, refused or not
  // found.
  EXPECT_EQ(captured->deliveries, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Route,
    ::testing::Values(
        Case{"local_handled", "mine", shell::Origin::local, true, "\"handled\""},
        Case{"local_not_found", "get_nothing", shell::Origin::local, false, "Command get_nothing not found"},
        Case{"local_empty_name", "", shell::Origin::local, false, "Command  not found"},
        Case{"remote_refused", "mine", shell::Origin::remote, false, "Command mine not allowed by ACL"},
        Case{"remote_app_command", "get_app_info", shell::Origin::remote, false,
             "Command get_app_info not allowed by ACL"},
        Case{"plugin_refused", "plugin:dialog|confirm", shell::Origin::local, false,
             "Command plugin:dialog|confirm not allowed by ACL"},
        Case{"plugin_remote_refused", "plugin:event|listen", shell::Origin::remote, false,
             "Command plugin:event|listen not allowed by ACL"},
        Case{"plugin_prefix_only", "plugin:", shell::Origin::local, false, "Command plugin: not allowed by ACL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyChannel, DroppedUnansweredAnswersAnError) {
  std::shared_ptr<Captured> captured;
  { shell::ReplyChannel reply = test_support::capture_reply(captured); }
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  EXPECT_FALSE(captured->answer->ok);
  EXPECT_EQ(captured->answer->payload, shell::kDroppedAnswer);
}

TEST(ReplyChannel, AnswersOnlyOnceAndMovesKeepIt) {
  std::shared_ptr<Captured> captured;
  shell::ReplyChannel first = test_support::capture_reply(captured);
  shell::ReplyChannel moved = std::move(first);
  // The moved-from channel reports answered; only the moved-to channel delivers.
  EXPECT_TRUE(first.answered());
  shell::resolve_command(moved, std::string("1"));
  // The second resolve is ignored: the payload stays "1".
  shell::resolve_command(moved, std::string("2"));
  EXPECT_TRUE(moved.answered());
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  // Extra main-context iterations give any stray second delivery a chance to arrive before the
  // count is checked.
  for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(captured->deliveries, 1);
  EXPECT_EQ(captured->answer->payload, "1");
}

TEST(ReplyChannel, AnswersFromAnotherThreadArriveOnTheMainContext) {
  std::shared_ptr<Captured> captured;
  shell::ReplyChannel reply = test_support::capture_reply(captured);
  // Resolving on the worker only queues the answer; it arrives once wait_for_answer runs the main
  // context.
  std::thread worker([&] { shell::resolve_command(reply, shell::Error{"late"}); });
  worker.join();
  EXPECT_FALSE(captured->answer);  // nothing delivered off the main context
  ASSERT_TRUE(test_support::wait_for_answer(*captured));
  EXPECT_TRUE(captured->on_main_context);
  EXPECT_EQ(captured->answer->payload, "late");
}

TEST(Invocation, StringArgumentErrorsNameKeyCommandAndFault) {
  shell::CommandInvocation invocation;
  invocation.command = "get_app_icon";
  // The lambda re-reads the error after each change, so each expectation sees the arguments as
  // they are at that point.
  auto error_of = [&] { return shell::string_argument(invocation, "exePath").error(); };
  EXPECT_EQ(error_of(), "invalid argument `exePath` of command `get_app_icon`: missing required key");
  invocation.arguments["exePath"] = nullptr;
  EXPECT_EQ(error_of(), "invalid argument `exePath` of command `get_app_icon`: expected a string, found null");
  invocation.arguments["exePath"] = 3;
  EXPECT_EQ(error_of(), "invalid argument `exePath` of command `get_app_icon`: expected a string, found number");
  // An empty string is still a string and is returned as is.
  invocation.arguments["exePath"] = "";
  EXPECT_EQ(shell::string_argument(invocation, "exePath").value(), "");
  // Once raw_arguments is set, the lookup fails even though the key still holds a valid string.
  invocation.raw_arguments = std::vector<std::uint8_t>{1};
  EXPECT_EQ(error_of(),
            "invalid argument `exePath` of command `get_app_icon`: the arguments are raw bytes, not a JSON object");
}

TEST(Invocation, CompactJsonKeepsOrderAndReplacesInvalidUtf8) {
  // ordered_json keeps insertion order, so "z" stays ahead of "a" in the output.
  nlohmann::ordered_json value;
  value["z"] = "ok \xC3\xA1";
  value["a"] = {1, "bad \xFF here"};
  // The lone 0xFF byte is not valid UTF-8 and comes out as the three bytes of the replacement
  // character. The valid two-byte sequence passes unchanged, and no spaces are added.
  EXPECT_EQ(shell::compact_json(value), "{\"z\":\"ok \xC3\xA1\",\"a\":[1,\"bad \xEF\xBF\xBD here\"]}");
}

}  // namespace
