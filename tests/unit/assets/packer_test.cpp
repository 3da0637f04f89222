// The packer as a build step: the real binary on generated folders (same
// bytes on a second run, unchanged outputs left alone, clear failures naming
// the file), and the in-process packing of a few thousand files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "pack.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using assets_test::read_bytes;
using assets_test::run_command;
using assets_test::TempDir;
using assets_test::write_text;

assets_test::CommandResult run_packer(const fs::path& out, const fs::path& folder) {
  return run_command({ASSET_PACKER, "--out-dir", out.string(), "--namespace", "generated", "--quality", "9",
                      "--stamp", (out / "stamp").string(), folder.string()});
}

std::map<std::string, std::vector<std::uint8_t>> outputs(const fs::path& out) {
  std::map<std::string, std::vector<std::uint8_t>> contents;
  for (const auto& [path, file] : assets_test::files_under(out)) {
    if (path != "/stamp") contents[path] = read_bytes(file);
  }
  return contents;
}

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

TEST(AssetPacker, PacksThousandsOfFilesIntoValidTables) {
  std::vector<asset_packer::InputFile> inputs;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = "{\"n\": " + std::to_string(i) + "}";
    inputs.push_back({"/data/f" + std::to_string(i) + (i % 10 == 0 ? ".js" : ".json"), {text.begin(), text.end()}});
  }
  inputs.push_back({"/index.html", {'<', 'p', '>'}});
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
