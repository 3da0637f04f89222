// The file-system scope over real folders, links included.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lumivane/authority.h"
#include "shell/acl/canonical_path.h"
#include "shell/acl/fs_scope.h"
#include "shell/acl/scope_dirs.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway folder tree under the system temp directory, derives the app's scope folders
// from it, and checks what an FsScope built from the fs module's rules decides for each path. The
// scope admits the app's config, data, cache and log trees, and refuses web engine storage under
// local data, outside folders, dot-dot and link escapes, and malformed input. Each fixture test
// gets a fresh canonical root from SetUp, which must finish before scope_ holds a value, and
// TearDown deletes that root. judge returns either the canonical path or an error text, and the
// tests print that text on failure. The identifier becomes the last name of every app folder.
constexpr std::string_view identifier = "com.lumivane.desktop";

class FsScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer ending in those
    // six characters, which data() on this non-const string provides.
    std::string templ = (fs::temp_directory_path() / "acl-scope-XXXXXX").string();
    // A fatal assert here ends SetUp, and the test body then does not run, so scope_ is never used
    // while it is empty.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // Judged paths are canonical, so the fixture root is too.
    root_ = fs::canonical(templ);
    // Per the ScopeDirs test, data and local_data are the same folder and log is data/logs, so
    // these four trees cover every base.
    dirs_ = shell::app_scope_dirs(identifier, shell::BaseDirs{(root_ / "config").string(),
                                                               (root_ / "share").string(),
                                                               (root_ / "cache").string()});
    // Creates each app tree on disk so that the allowed cases and the links below point at real
    // folders; create_directories also makes missing parents.
    for (const std::string& d : {dirs_.config, dirs_.data, dirs_.cache, dirs_.log}) {
      fs::create_directories(d);
    }
    fs::create_directories(root_ / "home" / "Documents");
    // The denied entries exist on disk, so refusal is tested on real files and folders and not
    // only on paths that do not exist yet.
    fs::create_directories(local("WebKitCache") / "Version 16");
    std::ofstream(root_ / "home" / "Documents" / "secret.txt") << "secret";
    std::ofstream(local("cookies")) << "cookies";
    std::ofstream(fs::path(dirs_.data) / "notes.txt") << "notes";
    // module_scope gives null when the authority holds no fs scope, as an empty authority does, so
    // the result is checked before it is dereferenced.
    const shell::ScopeRules* rules = lumivane::make_command_authority().module_scope("fs");
    ASSERT_NE(rules, nullptr);
    // create reports bad rules or folders as an error result, and the message is streamed into the
    // failure; scope_ is filled only once create succeeds.
    auto scope = shell::FsScope::create(*rules, dirs_);
    ASSERT_TRUE(scope.ok()) << scope.error();
    scope_.emplace(std::move(scope).value());
  }
  // remove_all deletes the links themselves without following them, so the link into home does not
  // take home's files with it beyond root_.
  void TearDown() override { fs::remove_all(root_); }

  // Names an entry under local_data, the folder that holds the web engine's storage in the deny
  // cases.
  fs::path local(std::string_view name) const { return fs::path(dirs_.local_data) / name; }

  fs::path root_;
  shell::ScopeDirs dirs_;
  std::optional<shell::FsScope> scope_;
};

TEST(ScopeDirs, NamedByIdentifier) {
  const shell::ScopeDirs dirs = shell::app_scope_dirs(
      identifier, shell::BaseDirs{"/h/.config", "/h/.local/share/", "/h/.cache"});
  EXPECT_EQ(dirs.config, "/h/.config/com.lumivane.desktop");
  EXPECT_EQ(dirs.data, "/h/.local/share/com.lumivane.desktop");
  EXPECT_EQ(dirs.local_data, dirs.data);
  EXPECT_EQ(dirs.cache, "/h/.cache/com.lumivane.desktop");
  EXPECT_EQ(dirs.log, "/h/.local/share/com.lumivane.desktop/logs");
  EXPECT_EQ(shell::web_engine_dir(dirs), "/h/.local/share/com.lumivane.desktop/storage");
}

TEST_F(FsScopeTest, AllowedTreesAndDeniedPlaces) {
  const std::string data = dirs_.data;
  const struct {
    std::string path;
    bool allowed;
  } cases[] = {
      {dirs_.config, true},
      {dirs_.config + "/settings.json", true},
      {data, true},
      {data + "/notes.txt", true},
      {data + "/new/deep/file.txt", true},
      {dirs_.cache + "/x", true},
      {dirs_.log, true},
      {dirs_.log + "/today.log", true},
      {local("cookies"), false},
      {local("hsts-storage.sqlite"), false},
      {local("CacheStorage/salt"), false},
      {local("serviceworkers/x"), false},
      {local("WebKitCache"), false},
      {local("WebKitCache/Version 16/Records"), false},
      {local("databases/indexeddb/x"), false},
      {local("localstorage/app_localhost_0.localstorage"), false},
      {local("mediakeys/x"), false},
      {local("storage/x"), false},
      // Whatever the web engine writes, named by a deny entry or not.
      {shell::web_engine_dir(dirs_) + "/deviceidhashsalts/1/salt", false},
      {shell::web_engine_dir(dirs_) + "/hsts-storage.sqlite-journal", false},
      {shell::web_engine_dir(dirs_), false},
      {local("cookies-not"), true},
      {local("storagex"), true},
      {(root_ / "home" / "Documents" / "secret.txt").string(), false},
      {root_.string(), false},
      {(root_ / "share").string(), false},
      {"/", false},
      {"/etc/passwd", false},
  };
  // cookies-not and storagex are admitted, so deny entries match whole path components and not
  // text prefixes; new/deep/file.txt shows that a path not yet on disk can still be admitted.
  for (const auto& c : cases) {
    const auto verdict = scope_->judge(c.path);
    // The error text is appended only for refusals, so a failure line shows why the path was
    // turned down.
    EXPECT_EQ(verdict.ok(), c.allowed) << c.path << (verdict.ok() ? "" : ": " + verdict.error());
  }
}

TEST_F(FsScopeTest, DotsAndLinksCannotLeadOut) {
  const fs::path data = dirs_.data;
  // link-out leads from data to home, link-denied leads to a denied folder, relative-in is the
  // relative path ../identifier/notes.txt, which resolves from data's parent back to
  // data/notes.txt, alias-in leads from outside into data, and loop-a and loop-b point at each
  // other.
  fs::create_symlink(root_ / "home", data / "link-out");
  fs::create_symlink(local("WebKitCache"), data / "link-denied");
  fs::create_symlink("../" + std::string(identifier) + "/notes.txt", data / "relative-in");
  fs::create_symlink(data, root_ / "home" / "alias-in");
  fs::create_symlink(data / "loop-b", data / "loop-a");
  fs::create_symlink(data / "loop-a", data / "loop-b");
  // Each case expects either refusal, or admission with a canonical result equal to data joined
  // with the given name.
  const std::string d = data.string();
  const struct {
    std::string path;
    const char* canonical;  // nullptr: refused
  } cases[] = {
      {d + "/../../home/Documents/secret.txt", nullptr},
      {d + "/sub/../../" + std::string(identifier) + "/notes.txt", "notes.txt"},
      {d + "/missing/../../../home/Documents/secret.txt", nullptr},
      {d + "/missing/../link-out/Documents/secret.txt", nullptr},
      {d + "/link-out/Documents/secret.txt", nullptr},
      {d + "/link-out", nullptr},
      {d + "/link-denied/Version 16", nullptr},
      {d + "/relative-in", "notes.txt"},
      {(root_ / "home" / "alias-in" / "notes.txt").string(), "notes.txt"},
      {d + "//./notes.txt", "notes.txt"},
      {d + "/notes.txt/", "notes.txt"},
      {d + "/loop-a", nullptr},
  };
  for (const auto& c : cases) {
    const auto verdict = scope_->judge(c.path);
    ASSERT_EQ(verdict.ok(), c.canonical != nullptr)
        << c.path << (verdict.ok() ? " -> " + verdict.value() : ": " + verdict.error());
    if (c.canonical) {
      // Admitted paths come back canonical: d + "//./notes.txt", a trailing slash and
      // home/alias-in/notes.txt all resolve to data/notes.txt.
      EXPECT_EQ(verdict.value(), (data / c.canonical).string());
    }
  }
}

TEST_F(FsScopeTest, MalformedPathsAreRefused) {
  using namespace std::string_literals;
  // The s suffix keeps embedded NUL bytes: "\0"s is a one-character string, so both NUL cases
  // reach judge intact instead of being cut short.
  for (const std::string& path :
       {""s, "relative/notes.txt"s, "./notes.txt"s, "~/notes.txt"s, "$APPDATA/notes.txt"s,
        dirs_.data + "/notes\0.txt"s, "\0"s + dirs_.data}) {
    const auto verdict = scope_->judge(path);
    EXPECT_FALSE(verdict.ok()) << path;
  }
  // canonical_path's error texts are fixed strings, and this checks them word for word.
  EXPECT_EQ(shell::canonical_path("x").error(), "path is not absolute: x");
  // The explicit length of 4 keeps the NUL, which constructing from a plain char pointer would
  // stop at.
  EXPECT_EQ(shell::canonical_path(std::string_view("/a\0b", 4)).error(),
            "path contains a NUL byte");
}

// A base folder reached through a link still matches its own tree.
TEST_F(FsScopeTest, LinkedBaseFolder) {
  // linked.data spells the data folder through share-link, which leads to the same folder as
  // dirs_.data.
  fs::create_symlink(root_ / "share", root_ / "share-link");
  const shell::ScopeDirs linked = shell::app_scope_dirs(
      identifier, shell::BaseDirs{(root_ / "config").string(), (root_ / "share-link").string(),
                                  (root_ / "cache").string()});
  auto scope =
      shell::FsScope::create(*lumivane::make_command_authority().module_scope("fs"), linked);
  ASSERT_TRUE(scope.ok()) << scope.error();
  // Both spellings of notes.txt are admitted, and cookies under the linked local data is still
  // refused, so the deny rules also follow the link.
  EXPECT_TRUE(scope.value().judge(dirs_.data + "/notes.txt").ok());
  EXPECT_TRUE(scope.value().judge(linked.data + "/notes.txt").ok());
  EXPECT_FALSE(scope.value().judge(linked.local_data + "/cookies").ok());
}

TEST(FsScopeRules, BadPatternsAreErrors) {
  const shell::ScopeDirs dirs = shell::app_scope_dirs(identifier, {"/c", "/d", "/k"});
  // Each run allows a single pattern; a $HOME variable, a relative pattern and $APPDATA followed
  // by .. each make create fail.
  for (const std::string_view pattern : {"$HOME/**", "relative/**", "$APPDATA/../x"}) {
    const std::string_view allow[] = {pattern};
    auto scope = shell::FsScope::create(shell::ScopeRules{allow, {}}, dirs);
    EXPECT_FALSE(scope.ok()) << pattern;
  }
  // Relative base folders also make create fail, even with a plain $APPDATA pattern.
  const shell::ScopeDirs relative = shell::app_scope_dirs(identifier, {"c", "d", "k"});
  const std::string_view allow[] = {"$APPDATA"};
  EXPECT_FALSE(shell::FsScope::create(shell::ScopeRules{allow, {}}, relative).ok());
}

}  // namespace
