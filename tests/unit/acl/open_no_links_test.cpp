// Opening judged paths without following links, over real folders, and
// against a folder swapped for a link while the opens run.
#include "shell/acl/open_no_links.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Fixture that builds, in a fresh temporary folder, a real folder in/box whose notes.txt reads
// "inside" and a folder out whose notes.txt reads "OUTSIDE". It adds a link in/link to out and a
// link in/file-link to the inside notes. The two contents differ, so reading an opened file shows
// which one was reached.
class OpenNoLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "open-no-links-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // The temporary folder is resolved with canonical so that root_ itself passes through no link.
    // Otherwise every path under it would hold a link, and even the plain cases would be refused.
    root_ = fs::canonical(templ);
    fs::create_directories(root_ / "in" / "box");
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "in" / "box" / "notes.txt") << "inside";
    std::ofstream(root_ / "out" / "notes.txt") << "OUTSIDE";
    fs::create_symlink(root_ / "out", root_ / "in" / "link");
    fs::create_symlink(root_ / "in" / "box" / "notes.txt", root_ / "in" / "file-link");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string at(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

// Reads until read returns 0 at end of file or -1 on an error, so an error just ends the text
// early.
std::string read_fd(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST_F(OpenNoLinks, LinksAnywhereAreRefused) {
  const struct {
    const char* path;
    int flags;
    int error;  // 0: opened
  } cases[] = {
      {"in/box/notes.txt", O_RDONLY, 0},
      {"in/box", O_RDONLY | O_DIRECTORY, 0},
      {"in/box/notes.txt", O_PATH, 0},
      {"in/link/notes.txt", O_RDONLY, ELOOP},
      {"in/link", O_RDONLY | O_DIRECTORY, ELOOP},
      {"in/link", O_PATH, ELOOP},
      {"in/file-link", O_RDONLY, ELOOP},
      {"in/file-link", O_PATH, ELOOP},
      {"in/missing/notes.txt", O_RDONLY, ENOENT},
      {"in/box/notes.txt/x", O_RDONLY, ENOTDIR},
  };
  // Both opening functions must give the same answer for each case: error 0 with a valid fd, or
  // the listed errno with no fd. A relative path is EINVAL, and the root folder itself always
  // opens.
  for (auto open : {shell::open_no_links, shell::open_by_walking}) {
    for (const auto& c : cases) {
      shell::Opened opened = open(at(c.path), c.flags, 0);
      EXPECT_EQ(opened.error, c.error) << c.path;
      EXPECT_EQ(static_cast<bool>(opened.fd), c.error == 0) << c.path;
    }
    EXPECT_EQ(open("relative/path", O_RDONLY, 0).error, EINVAL);
    EXPECT_TRUE(open("/", O_RDONLY | O_DIRECTORY, 0).fd);
  }
}

TEST_F(OpenNoLinks, FoldersAreMadeOnlyWhereJudged) {
  // With true, missing parents are made and an existing folder passes; with false, an existing
  // folder gives EEXIST and a missing parent gives ENOENT. A link anywhere on the way gives ELOOP,
  // even when deeper parts were still to be made. The last check shows nothing appeared under out
  // through in/link.
  EXPECT_EQ(shell::make_dir_no_links(at("in/a/b/c"), 0700, true), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "in/a/b/c"));
  EXPECT_EQ(shell::make_dir_no_links(at("in/a/b/c"), 0700, true), 0) << "an existing folder is no error";
  EXPECT_EQ(shell::make_dir_no_links(at("in/a/b/c"), 0700, false), EEXIST);
  EXPECT_EQ(shell::make_dir_no_links(at("in/x/y"), 0700, false), ENOENT);
  EXPECT_EQ(shell::make_dir_no_links(at("in/link/new"), 0700, false), ELOOP);
  EXPECT_EQ(shell::make_dir_no_links(at("in/link/new/deeper"), 0700, true), ELOOP);
  EXPECT_EQ(shell::make_dir_no_links(at("in/box/notes.txt/x"), 0700, true), ENOTDIR);
  EXPECT_FALSE(fs::exists(root_ / "out" / "new"));
}

// The attack this guards against: between the judgement and the open, the
// judged folder is exchanged with a link to a folder outside.
TEST_F(OpenNoLinks, ASwappedFolderIsNeverFollowed) {
  fs::create_symlink(root_ / "out", root_ / "in" / "swap");
  std::atomic<bool> stop{false};
  // Keeps exchanging in/box with the link in/swap in one atomic step, so at any moment in/box is
  // either the real folder or a link to out. The return value is ignored; a swap that never
  // succeeds shows up as a zero refused count below.
  std::thread swapper([&] {
    const std::string a = at("in/box"), b = at("in/swap");
    while (!stop) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  });
  int inside = 0, refused = 0, outside = 0;
  for (int i = 0; i < 5000; ++i) {
    // Odd rounds use open_no_links and even rounds use open_by_walking. Errors other than ELOOP
    // are skipped without being counted.
    auto open = i % 2 ? shell::open_no_links : shell::open_by_walking;
    shell::Opened opened = open(at("in/box/notes.txt"), O_RDONLY, 0);
    if (!opened.fd) {
      refused += opened.error == ELOOP;
      continue;
    }
    (read_fd(opened.fd.get()) == "inside" ? inside : outside) += 1;
    // Every tenth round whose open succeeded also makes a folder under in/box and ignores the
    // result. The check after the loop shows that none of these landed in out.
    if (i % 10 == 0) (void)shell::make_dir_no_links(at("in/box/made-" + std::to_string(i)), 0700, true);
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
  EXPECT_GT(refused, 0) << "the swap never landed, so the test proved nothing";
  for (const auto& entry : fs::directory_iterator(root_ / "out"))
    EXPECT_EQ(entry.path().filename(), "notes.txt") << "made outside: " << entry.path();
}

}  // namespace
