/*
 * Checks which event names are accepted, and how decode_event_target turns a JSON target into a
 * label or an error.
 */
#include <gtest/gtest.h>

#include "shell/modules/core/event_target.h"

namespace {

using Json = nlohmann::ordered_json;

// The accepted names use only ASCII letters, digits, "-", "_", ":" and "/". Empty text, blanks,
// quotes, ";", "(", non-ASCII text and "." are rejected.
TEST(EventNames, OnlyTheSafeCharacters) {
  for (const char* good : {"foreground-changed", "deep-link://new-url", "a_b:c/D9"})
    EXPECT_TRUE(shell::valid_event_name(good)) << good;
  for (const char* bad : {"", "with space", "quote\"", "semi;colon", "paren(", "ñ", "a.b"})
    EXPECT_FALSE(shell::valid_event_name(bad)) << bad;
}

// Any and App decode without a label, while AnyLabel and Window carry theirs. Each bad target must
// fail with an error containing the listed fragment.
TEST(EventTargets, Decoding) {
  EXPECT_FALSE(shell::decode_event_target(Json::parse(R"({"kind":"Any"})")).value().label);
  EXPECT_FALSE(shell::decode_event_target(Json::parse(R"({"kind":"App"})")).value().label);
  EXPECT_EQ(*shell::decode_event_target(Json::parse(R"({"kind":"AnyLabel","label":"main"})")).value().label, "main");
  EXPECT_EQ(*shell::decode_event_target(Json::parse(R"({"kind":"Window","label":"w"})")).value().label, "w");
  const std::pair<const char*, const char*> bad[] = {
      {R"("main")", "must be an object"},
      {R"({})", "text \"kind\""},
      {R"({"kind":"Nobody"})", "unknown target kind \"Nobody\""},
      {R"({"kind":"Webview"})", "needs a text \"label\""},
      {R"({"kind":"Window","label":3})", "needs a text \"label\""},
  };
  for (auto [text, part] : bad) {
    auto got = shell::decode_event_target(Json::parse(text));
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_NE(got.error().find(part), std::string::npos) << text << ": " << got.error();
  }
}

}  // namespace
