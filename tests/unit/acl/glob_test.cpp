// Glob matching for labels, URLs and path components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/acl/canonical_path.h"
#include "shell/acl/glob.h"

namespace {

// Checks glob_match on whole strings and path_glob_match on component lists, each as a table of
// pattern, text and expected result. The cases pin down that matching is case-sensitive and exact,
// * covers any run including an empty one, and ? takes one character, with é counting as one.
// Bracket sets take ! or ^ negation and ranges, a leading ] is a literal member, an unclosed [
// matches itself, and a backslash escapes. Many stars against a long run of a's must end false.
// For paths, ** matches zero or more components and * exactly one.
TEST(Glob, Table) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true},       {"main", "main2", false},    {"main", "mai", false},
      {"main", "Main", false},      {"main", "", false},         {"", "", true},
      {"*", "", true},              {"*", "anything", true},     {"m*n", "main", true},
      {"m*n", "mainx", false},      {"*in", "main", true},       {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},   {"?ain", "main", true},      {"?", "é", true},
      {"??", "é", false},           {"[mn]ain", "nain", true},   {"[!m]ain", "main", false},
      {"[^m]ain", "rain", true},    {"[a-c]x", "bx", true},      {"[a-c]x", "dx", false},
      {"[]]", "]", true},           {"[", "[", true},            {"[ab", "[ab", true},
      {"\\*", "*", true},           {"\\*", "a", false},         {"a\\?", "a?", true},
      {"***a", "ba", true},         {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::glob_match(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
  }
}

TEST(Glob, PathComponents) {
  const struct {
    std::vector<std::string> pattern;
    const char* path;
    bool match;
  } cases[] = {
      {{"home", "u", "**"}, "/home/u", true},
      {{"home", "u", "**"}, "/home/u/a/b/c", true},
      {{"home", "u", "**"}, "/home/uu/a", false},
      {{"home", "u", "*"}, "/home/u/a", true},
      {{"home", "u", "*"}, "/home/u/a/b", false},
      {{"home", "u", "*"}, "/home/u", false},
      {{"home", "**", "x"}, "/home/x", true},
      {{"home", "**", "x"}, "/home/a/b/x", true},
      {{"home", "**", "x"}, "/home/a/b/y", false},
      {{"home", "u", "cookies"}, "/home/u/cookies", true},
      {{"home", "u", "cookies"}, "/home/u/cookies/x", false},
      {{"a", "b*"}, "/a/bc", true},
  };
  for (const auto& c : cases) {
    // path_components splits an absolute path into its names, so /home/u/a gives home, u and a.
    EXPECT_EQ(shell::path_glob_match(c.pattern, shell::path_components(c.path)), c.match) << c.path;
  }
}

}  // namespace
