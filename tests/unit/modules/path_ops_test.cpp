/*
 * Tests the path helpers as pure string operations with no file system access. Normalizing
 * collapses repeated slashes and dot parts, joining and resolving both end in a normalized result,
 * and the remaining helpers split off the folder, the base name and the extension.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/modules/core/path_ops.h"

namespace {

TEST(PathOps, Normalize) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},          {"/", "/"},           {"//a///b/", "/a/b"},     {"/a/./b/../c", "/a/c"},
      {"/../..", "/"},    {"a/../..", ".."},    {"../a/../../b", "../../b"}, {"./", "."},
      {"a/b/..", "a"},    {"/a/b/../../..", "/"},
  };
  // Normalizing never climbs above the root of an absolute path, so "/../.." gives "/". A relative
  // path keeps its leading ".." parts, so "a/../.." gives "..", and an empty input gives ".".
  for (auto [in, out] : cases) EXPECT_EQ(shell::normalize_path(in), out) << in;
}

TEST(PathOps, JoinAndResolve) {
  // Empty parts are skipped and the result is normalized: "/a", "b" and "../c" make "/a/b/../c",
  // which becomes "/a/c".
  EXPECT_EQ(shell::join_paths({"/a", "b", "", "../c"}), "/a/c");
  EXPECT_EQ(shell::join_paths({}), ".");
  EXPECT_EQ(shell::join_paths({"a", "/b"}), "a/b");  // joining never restarts at an absolute part
  // Unlike joining, resolving restarts at the last absolute part. It falls back to the given
  // working folder only when no part is absolute.
  EXPECT_EQ(shell::resolve_paths({"a", "/b", "c"}, "/cwd"), "/b/c");
  EXPECT_EQ(shell::resolve_paths({"a", "b/.."}, "/cwd"), "/cwd/a");
  EXPECT_EQ(shell::resolve_paths({}, "/cwd"), "/cwd");
}

TEST(PathOps, TakingPathsApart) {
  EXPECT_EQ(shell::path_dirname("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(shell::path_dirname("/a/b/"), "/a");
  EXPECT_EQ(shell::path_dirname("/a"), "/");
  EXPECT_EQ(shell::path_dirname("a"), ".");
  EXPECT_EQ(shell::path_basename("/a/b/c.txt"), "c.txt");
  // The suffix is stripped whether or not it is given with its dot, but never when it is the whole
  // name, so ".txt" stays as it is.
  EXPECT_EQ(shell::path_basename("/a/b/c.txt", "txt"), "c");
  EXPECT_EQ(shell::path_basename("/a/b/c.txt", ".txt"), "c");
  EXPECT_EQ(shell::path_basename("/a/b/.txt", ".txt"), ".txt");
  EXPECT_EQ(shell::path_basename("/a/b/"), "b");
  // The extension comes without its dot and only from the last part. A dotfile, a name with no
  // dot, or a dot only in a folder name gives an error instead of an empty string.
  EXPECT_EQ(shell::path_extname("/a/b.tar.gz").value(), "gz");
  EXPECT_FALSE(shell::path_extname("/a/.bashrc").ok());
  EXPECT_FALSE(shell::path_extname("/a/b").ok());
  EXPECT_FALSE(shell::path_extname("/a.d/b").ok());
  EXPECT_TRUE(shell::path_is_absolute("/x"));
  EXPECT_FALSE(shell::path_is_absolute("x/y"));
  EXPECT_FALSE(shell::path_is_absolute(""));
}

}  // namespace
