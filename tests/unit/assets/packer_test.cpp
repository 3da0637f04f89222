// The packer as a build step: the real binary on generated folders (same
// bytes on a second run, unchanged outputs left alone, clear failures naming
// the file), and the in-process packing of a few thousand files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "front_end.h"
#include "pack.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using assets_test::read_bytes;
using assets_test::run_command;
using assets_test::TempDir;
using assets_test::write_text;

// Runs the built packer binary at quality 9, writing into out and keeping its stamp file inside
// out.
assets_test::CommandResult run_packer(const fs::path& out, const fs::path& folder) {
  return run_command({ASSET_PACKER, "--out-dir", out.string(), "--namespace", "generated", "--quality", "9",
                      "--stamp", (out / "stamp").string(), folder.string()});
}

// Collects every output except the stamp, keyed by path, so that two runs can be compared byte for
// byte. The stamp is left out because a later run may touch it.
std::map<std::string, std::vector<std::uint8_t>> outputs(const fs::path& out) {
  std::map<std::string, std::vector<std::uint8_t>> contents;
  for (const auto& [path, file] : assets_test::files_under(out)) {
    if (path != "/stamp") contents[path] = read_bytes(file);
  }
  return contents;
}

// Writes index.html, app.js and `files` JSON files over 50 language folders; file i goes to lang(i
// % 50), so 2500 files put 50 in each.
void make_front_end(const fs::path& folder, int files) {
  write_text(folder / "index.html", "<!doctype html><title>start</title>\n");
  for (int i = 0; i < files; ++i) {
    write_text(folder / "js/modules/i18n" / ("lang" + std::to_string(i % 50)) / ("ns_" + std::to_string(i) + ".json"),
               "{\"key\": \"value " + std::to_string(i) + "\"}\n");
  }
  write_text(folder / "js/app.js", "export const started = true;\n");
}

TEST(AssetPacker, SameFolderGivesTheSameBytesAndUnchangedOutputsAreNotRewritten) {
  TempDir dir;
  make_front_end(dir.path() / "front", 2500);
  const fs::path out = dir.path() / "out";

  auto first = run_packer(out, dir.path() / "front");
  ASSERT_EQ(first.exit_status, 0) << first.standard_error;
  const auto first_outputs = outputs(out);
  EXPECT_EQ(first_outputs.size(), 4u);  // blob, .S, .cpp, header
  const auto blob_time = fs::last_write_time(out / "asset_blob.bin");
  const auto stamp_time = fs::last_write_time(out / "stamp");

  // A second run over unchanged input must leave the blob's time as it was, though it may touch
  // the stamp. After out is wiped, a third run must give the same bytes as the first.
  auto second = run_packer(out, dir.path() / "front");
  ASSERT_EQ(second.exit_status, 0) << second.standard_error;
  EXPECT_EQ(fs::last_write_time(out / "asset_blob.bin"), blob_time);
  EXPECT_GE(fs::last_write_time(out / "stamp"), stamp_time);

  fs::remove_all(out);
  auto third = run_packer(out, dir.path() / "front");
  ASSERT_EQ(third.exit_status, 0) << third.standard_error;
  EXPECT_TRUE(outputs(out) == first_outputs);
}

TEST(AssetPacker, BadFrontEndFailsNamingTheFile) {
  const struct {
    std::string name;
    std::string bad_file;  // empty: no file added
    bool with_index;
    std::string message_part;
  } cases[] = {
      {"space", "js/bad name.js", true, "bad name.js"},
      {"non-ascii", "css/m\xc3\xa9nu.css", true, "m\xc3\xa9nu.css"},
      {"plus", "a+b.txt", true, "a+b.txt"},
      {"no start page", "", false, "no index.html"},
  };
  // Each case gets a fresh folder holding app.js, index.html unless the case drops it, and the bad
  // file. The packer must exit with 1, name the file or the missing start page, and leave no
  // asset_tables.cpp behind.
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path front = dir.path() / "front";
    write_text(front / "js/app.js", "1;\n");
    if (c.with_index) write_text(front / "index.html", "<p>start</p>\n");
    if (!c.bad_file.empty()) write_text(front / c.bad_file, "x\n");
    const auto result = run_packer(dir.path() / "out", front);
    EXPECT_EQ(result.exit_status, 1) << c.name;
    EXPECT_NE(result.standard_error.find(c.message_part), std::string::npos) << c.name << ": " << result.standard_error;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "asset_tables.cpp")) << c.name;
  }
}

// Runs the packer where file permissions stop it: root reads everything, so
// as root it runs as nobody (a copy of it, in case the build tree is private).
// Empty when that cannot be done here.
std::optional<assets_test::CommandResult> run_packer_unprivileged(const fs::path& dir, const fs::path& front) {
  // When not running as root, file permissions already apply, so the packer runs as it is.
  if (::geteuid() != 0) return run_packer(dir / "out", front);
  const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  auto with = [&](std::vector<std::string> command) {
    command.insert(command.begin(), as_nobody.begin(), as_nobody.end());
    return command;
  };
  // setpriv must be able to run true as the other user first. If it cannot, the caller reports the
  // case as unchecked instead of failing it.
  if (run_command(with({"true"})).exit_status != 0) return std::nullopt;
  // Gives group and others read and search on dir so the other user can enter it. The packer copy
  // sits inside dir so that user can reach it even when the build tree is closed to others.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const fs::path packer = dir / "asset_packer";
  fs::copy_file(ASSET_PACKER, packer);
  const fs::path out = dir / "out";
  return run_command(with({packer.string(), "--out-dir", out.string(), "--namespace", "generated", "--quality",
                           "9", "--stamp", (out / "stamp").string(), front.string()}));
}

TEST(AssetPacker, EntryThatCannotBePackedFailsNamingIt) {
  const struct {
    std::string name;
    // Breaks the front end; returns what it locked, to unlock afterwards.
    std::function<std::optional<fs::path>(const fs::path& front)> break_front_end;
    std::string message;  // "{front}" stands for the front end's own path
  } cases[] = {
      {"unreadable folder",
       [](const fs::path& front) -> std::optional<fs::path> {
         write_text(front / "js/private/key.js", "1;\n");
         fs::permissions(front / "js/private", fs::perms::none);
         return front / "js/private";
       },
       "cannot read {front}/js/private: Permission denied"},
      {"unreadable file",
       [](const fs::path& front) -> std::optional<fs::path> {
         write_text(front / "js/secret.js", "1;\n");
         fs::permissions(front / "js/secret.js", fs::perms::none);
         return std::nullopt;
       },
       "cannot read {front}/js/secret.js: Permission denied"},
      {"dangling link",
       [](const fs::path& front) -> std::optional<fs::path> {
         fs::create_symlink("missing.js", front / "js/gone.js");
         return std::nullopt;
       },
       "dangling link: {front}/js/gone.js -> missing.js"},
      {"link to a folder that holds it",
       [](const fs::path& front) -> std::optional<fs::path> {
         fs::create_directory_symlink("..", front / "js/up");
         return std::nullopt;
       },
       "link loop: {front}/js/up leads back to a folder that contains it"},
      {"link to itself",
       [](const fs::path& front) -> std::optional<fs::path> {
         fs::create_symlink("self.js", front / "js/self.js");
         return std::nullopt;
       },
       "link loop: {front}/js/self.js"},
      {"named pipe",
       [](const fs::path& front) -> std::optional<fs::path> {
         EXPECT_EQ(::mkfifo((front / "js/pipe").c_str(), 0644), 0);
         return std::nullopt;
       },
       "neither a file nor a folder: {front}/js/pipe"},
  };
  std::string not_checked;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path front = dir.path() / "front";
    write_text(front / "index.html", "<p>start</p>\n");
    write_text(front / "js/app.js", "1;\n");
    // A locked folder gets its owner permissions back right after the run and before any check, so
    // its contents can be deleted afterwards.
    const std::optional<fs::path> locked = c.break_front_end(front);
    const auto result = run_packer_unprivileged(dir.path(), front);
    if (locked) fs::permissions(*locked, fs::perms::owner_all);
    if (!result) {
      not_checked += " \"" + c.name + "\"";
      continue;
    }
    std::string message = c.message;
    // "{front}" is 7 characters long. Only its first occurrence is replaced, and each message
    // holds just one.
    message.replace(message.find("{front}"), 7, front.string());
    EXPECT_EQ(result->exit_status, 1);
    EXPECT_NE(result->standard_error.find(message), std::string::npos) << result->standard_error;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "asset_tables.cpp"));
  }
  // Cases that could not run are gathered and named in one skip at the end, after every runnable
  // case has been checked.
  if (!not_checked.empty()) GTEST_SKIP() << "cannot run the packer as an unprivileged user here:" << not_checked;
}

TEST(AssetPacker, LinksArePackedUnderTheirOwnPaths) {
  TempDir dir;
  const fs::path front = dir.path() / "front";
  const fs::path outside = dir.path() / "outside";
  write_text(front / "index.html", "<p>start</p>\n");
  write_text(front / "real/x.js", "x;\n");
  write_text(outside / "style.css", "p {}\n");
  write_text(outside / "lib/a.js", "a;\n");
  write_text(outside / "lib/deep/b.js", "b;\n");
  // linked.css and lib lead outside the front end, and chain.css is a link to a link.
  fs::create_directory_symlink("real", front / "alias");  // a second path to a folder inside
  fs::create_symlink("../outside/style.css", front / "linked.css");
  fs::create_directory_symlink("../outside/lib", front / "lib");
  fs::create_symlink("linked.css", front / "chain.css");

  auto files = asset_packer::collect_front_end({front});
  ASSERT_TRUE(files) << files.error();
  auto inputs = asset_packer::read_inputs(files.value());
  ASSERT_TRUE(inputs) << inputs.error();
  std::map<std::string, std::string> packed;
  for (const auto& input : inputs.value()) packed[input.path] = std::string(input.content.begin(), input.content.end());
  // Links are followed wherever they lead, and each file is packed under the path it was reached
  // by. x.js appears as both /real and /alias, style.css as both /linked.css and /chain.css, and
  // lib's contents, nested folder included, under /lib.
  EXPECT_EQ(packed, (std::map<std::string, std::string>{{"/alias/x.js", "x;\n"},
                                                        {"/chain.css", "p {}\n"},
                                                        {"/index.html", "<p>start</p>\n"},
                                                        {"/lib/a.js", "a;\n"},
                                                        {"/lib/deep/b.js", "b;\n"},
                                                        {"/linked.css", "p {}\n"},
                                                        {"/real/x.js", "x;\n"}}));
}

TEST(AssetPacker, PacksThousandsOfFilesIntoValidTables) {
  std::vector<asset_packer::InputFile> inputs;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = "{\"n\": " + std::to_string(i) + "}";
    inputs.push_back({"/data/f" + std::to_string(i) + (i % 10 == 0 ? ".js" : ".json"), {text.begin(), text.end()}});
  }
  inputs.push_back({"/index.html", {'<', 'p', '>'}});
  // There are 3001 inputs, and every tenth i from 0 to 2990 is a .js, giving 300 script hashes.
  // Displacements number (3001 + 4) / 5 = 601, one per five inputs rounded up, and every d1 and d2
  // must lie below the input count.
  auto packed = asset_packer::pack(inputs, 5, 4);
  ASSERT_TRUE(packed) << packed.error();
  const auto& p = packed.value();
  EXPECT_EQ(p.files.size(), inputs.size());
  EXPECT_EQ(p.tables.displacements.size(), (inputs.size() + 4) / 5);
  EXPECT_EQ(p.script_hashes.size(), 300u);
  EXPECT_TRUE(std::is_sorted(p.script_hashes.begin(), p.script_hashes.end()));
  for (const auto& d : p.tables.displacements) {
    EXPECT_LT(d.d1, inputs.size());
    EXPECT_LT(d.d2, inputs.size());
  }
}

}  // namespace
