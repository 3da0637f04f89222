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
  shell::Arrival arrival{"k", "main", "main"};
  std::string text = "k\n" + c.url + "\n" + c.rest;
  auto outcome = shell::admit_message(router, text, arrival);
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
constexpr const char* kRemote = "http://127.0.0.1:8000/page.html";
const std::string kAclRefusal = R"({"ok":false,"error":"Command get_app_info not allowed by ACL"})";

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
        Case{"local_announced", kLocal, "\"get_app_info\"\n?80000000", ""},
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
  auto outcome = shell::admit_message(router, "x\napp://localhost/\n\"get_app_info\"\n{}", {"k", "main", "main"});
  EXPECT_EQ(std::get<shell::ImmediateReply>(outcome),
            R"({"ok":false,"error":"bridge message refused: missing or wrong invoke key"})");
}

}  // namespace
