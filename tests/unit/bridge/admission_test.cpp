/*
 * Checks admit_message, which judges one bridge message text made of key, document address,
 * command and arguments lines. It yields either an admitted call for routing or an immediate
 * reply. The cases pin the order of checks: the key first, then the command name's form, then
 * whether the sending document may call the command, and only then the arguments, so a refused
 * document never gets its arguments decoded or an upload opened. Large calls are announced with
 * "?" and a count, answered with a ticket such as "#1", then fed in "#1" pieces through the same
 * Uploads object until the count is reached.
 */
#include "shell/bridge/admission.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

bool app_handler(shell::CommandInvocation&&) { return false; }

struct Case {
  const char* name;
  std::string url;
  std::string rest;      // "<command as JSON>\n<arguments>"
  std::string immediate;  // the reply at once; "admitted" when the call goes on to routing
};

class AdmitMessage : public ::testing::TestWithParam<Case> {};

// Who sent a call is judged, and a refused call is answered, before anything
// of its arguments is decoded.
TEST_P(AdmitMessage, JudgesTheSendingDocumentBeforeTheArguments) {
  const Case& c = GetParam();
  shell::CommandAuthority authority;  // empty tables: every plugin command refused
  shell::Router router{&authority, app_handler, nullptr};
  // Every text built below starts with the key line "k", matching this arrival.
  shell::Arrival arrival{"k", "main", "main"};
  std::string text = "k\n" + c.url + "\n" + c.rest;
  shell::Uploads uploads;
  auto outcome = shell::admit_message(router, text, arrival, uploads);
  // Only cases from the app's own origin are admitted, and both the call and its invocation carry
  // that origin.
  if (const auto* call = std::get_if<shell::AdmittedCall>(&outcome)) {
    EXPECT_EQ(c.immediate, "admitted");
    EXPECT_EQ(call->url, c.url);
    EXPECT_EQ(call->origin, shell::Origin::local);
    EXPECT_EQ(call->invocation.origin, shell::Origin::local);
  } else {
    EXPECT_EQ(std::get<shell::ImmediateReply>(outcome), c.immediate);
  }
}

constexpr const char* kLocal = "app://localhost/index.html";
// A loopback http page is still another origin, so it is judged against the empty command tables
// and refused.
constexpr const char* kRemote = "http://127.0.0.1:8000/page.html";
// Every refused document gets this reply, whatever its arguments hold.
const std::string kAclRefusal = R"({"ok":false,"error":"Command get_app_info not allowed by ACL"})";

// 200000000 exceeds 128 MiB (134217728 bytes) and is refused at announcement; 80000000 is under it
// and gets ticket #1 when local.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdmitMessage,
    ::testing::Values(
        Case{"local_call", kLocal, "\"get_app_info\"\n{}", "admitted"},
        Case{"local_bytes", kLocal, "\"get_app_info\"\nbAQI=", "admitted"},
        Case{"local_bad_arguments", kLocal, "\"get_app_info\"\n[1]",
             R"({"ok":false,"error":"bridge message refused: the arguments are neither an object nor raw bytes"})"},
        Case{"remote_bad_arguments", kRemote, "\"get_app_info\"\n[1]", kAclRefusal},
        Case{"remote_deep_arguments", kRemote, "\"get_app_info\"\n{\"a\":" + std::string(500, '[') + "}",
             kAclRefusal},
        Case{"remote_announced", kRemote, "\"get_app_info\"\n?80000000", kAclRefusal},
        Case{"local_announced", kLocal, "\"get_app_info\"\n?80000000", "#1"},
        Case{"piece_of_nothing", kLocal, "#1\nbAAAA", R"({"ok":false,"error":"bridge message refused: no such large call open"})"},
        Case{"local_announced_too_large", kLocal, "\"get_app_info\"\n?200000000",
             R"({"ok":false,"error":"bridge message refused: the arguments are larger than 128 MiB"})"},
        Case{"other_host_on_the_scheme", "app://localhost.evil/", "\"get_app_info\"\n{}", kAclRefusal},
        Case{"blank_document", "about:blank", "\"get_app_info\"\n{}", kAclRefusal},
        Case{"plugin_without_grant", kLocal, "\"plugin:dialog|confirm\"\n{}",
             R"({"ok":false,"error":"Command plugin:dialog|confirm not allowed by ACL"})"},
        Case{"name_not_a_string", kRemote, "7\n[1]",
             R"({"ok":false,"error":"bridge message refused: the command name is not a string"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdmitMessageKey, AWrongKeyIsRefusedBeforeAnythingElse) {
  shell::CommandAuthority authority;
  shell::Router router{&authority, app_handler, nullptr};
  shell::Uploads uploads;
  // The key line "x" differs from the arrival's "k"; a local document and valid arguments do not
  // help.
  auto outcome =
      shell::admit_message(router, "x\napp://localhost/\n\"get_app_info\"\n{}", {"k", "main", "main"}, uploads);
  EXPECT_EQ(std::get<shell::ImmediateReply>(outcome),
            R"({"ok":false,"error":"bridge message refused: missing or wrong invoke key"})");
}

struct UploadCase {
  const char* name;
  std::vector<std::string> messages;  // the announcement, then its pieces
  std::string last;                   // the last message's immediate reply, or "admitted"
  std::string arguments;              // when admitted: the object's JSON, or the raw bytes' count
};

class UploadPieces : public ::testing::TestWithParam<UploadCase> {};

// An admitted large call's arguments arrive in pieces, only from the
// document that was admitted, and never more than it announced.
TEST_P(UploadPieces, AssembleTheAnnouncedArguments) {
  const UploadCase& c = GetParam();
  shell::CommandAuthority authority;
  shell::Router router{&authority, app_handler, nullptr};
  shell::Arrival arrival{"k", "main", "main"};
  shell::Uploads uploads;
  auto announced = shell::admit_message(router, c.messages.front(), arrival, uploads);
  // Every case starts with an announcement that must get the first ticket, "#1".
  ASSERT_EQ(std::get<shell::ImmediateReply>(announced), "#1");
  for (std::size_t i = 1; i < c.messages.size(); ++i) {
    auto outcome = shell::admit_message(router, c.messages[i], arrival, uploads);
    const auto* call = std::get_if<shell::AdmittedCall>(&outcome);
    // A piece before the last must not admit the call; its reply is not checked.
    if (i + 1 < c.messages.size()) {
      ASSERT_FALSE(call) << i;
      continue;
    }
    if (!call) {
      EXPECT_EQ(std::get<shell::ImmediateReply>(outcome), c.last);
      continue;
    }
    EXPECT_EQ(c.last, "admitted");
    EXPECT_EQ(call->invocation.command, "get_app_info");
    EXPECT_EQ(call->origin, shell::Origin::local);
    // Raw arguments are compared by byte count, JSON arguments by their dumped text.
    EXPECT_EQ(call->invocation.raw_arguments ? std::to_string(call->invocation.raw_arguments->size())
                                             : call->invocation.arguments.dump(),
              c.arguments);
  }
}

// Each case appends the count, which covers the characters of all piece bodies, as 13 = 5 for
// "bAAAA" plus 8 for "AAECAw==", or 9 = 5 for "{\"a\":" plus 4 for "[1]}".
const std::string kAnnounce = "k\napp://localhost/\n\"get_app_info\"\n?";
// A piece repeats the key and address of the document that announced, then names ticket #1.
const std::string kPiece = "k\napp://localhost/\n#1\n";

// A piece longer than what remains of the count, a bad piece, or a piece from another address is
// refused. After a failure the ticket is gone, so a later piece finds no open call.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadPieces,
    ::testing::Values(
        UploadCase{"bytes_in_pieces", {kAnnounce + "13", kPiece + "bAAAA", kPiece + "AAECAw=="}, "admitted", "7"},
        UploadCase{"json_in_pieces", {kAnnounce + "9", kPiece + "{\"a\":", kPiece + "[1]}"}, "admitted", R"({"a":[1]})"},
        UploadCase{"bad_json_at_the_end", {kAnnounce + "4", kPiece + "{\"a", kPiece + "}"},
                   R"({"ok":false,"error":"bridge message refused: the arguments are not valid JSON"})", ""},
        UploadCase{"bad_base64_piece", {kAnnounce + "9", kPiece + "bAA*A"},
                   R"({"ok":false,"error":"bridge message refused: raw bytes are not valid base64"})", ""},
        UploadCase{"more_than_announced", {kAnnounce + "5", kPiece + "bAAAAAAAA"},
                   R"({"ok":false,"error":"bridge message refused: more arguments than announced"})", ""},
        UploadCase{"from_another_document", {kAnnounce + "5", "k\napp://localhost/other\n#1\nbAAAA"},
                   R"({"ok":false,"error":"bridge message refused: no such large call open"})", ""},
        UploadCase{"after_it_failed", {kAnnounce + "5", kPiece + "bAA*A", kPiece + "bAAAA"},
                   R"({"ok":false,"error":"bridge message refused: no such large call open"})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
