// The reference brotli command-line tool as a peer, both ways: it decodes
// what the packer wrote, and the store decodes what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_assets/asset_tables.h"
#include "perfect_hash_builder.h"
#include "shell/assets/asset_store.h"
#include "test_support.h"

namespace {

using assets_test::read_bytes;
using assets_test::run_command;

// Maps a stored path to its source by dropping the leading slash. It looks in the main fixture
// folder first, then in the extra one.
std::filesystem::path source_of(const std::string& path) {
  const std::filesystem::path in_fixture = std::filesystem::path(FIXTURE_DIR) / path.substr(1);
  return std::filesystem::exists(in_fixture) ? in_fixture : std::filesystem::path(FIXTURE_EXTRA_DIR) / path.substr(1);
}

TEST(BrotliPeer, CliDecodesEveryPackedStream) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  assets_test::TempDir dir;
  // Each stream is written to the same in.br and decoded with -f, which overwrites out, so each
  // round compares only its own output with the source.
  for (const shell::AssetEntry& entry : store.list_entries()) {
    const std::string path(entry.path);
    const auto compressed = dir.path() / "in.br";
    const auto decoded = dir.path() / "out";
    assets_test::write_bytes(compressed, {entry.compressed.begin(), entry.compressed.end()});
    const auto result = run_command({"brotli", "-d", "-f", "-o", decoded.string(), compressed.string()});
    ASSERT_EQ(result.exit_status, 0) << path << ": " << result.standard_error;
    EXPECT_TRUE(read_bytes(decoded) == read_bytes(source_of(path))) << path;
  }
}

struct Named {
  std::string_view path;
};

TEST(BrotliPeer, StoreDecodesCliStreams) {
  assets_test::TempDir dir;
  for (const std::string path : {"/media/big.bin", "/assets/all-bytes.bin", "/assets/empty.txt", "/index.html"}) {
    const auto compressed = dir.path() / "out.br";
    // -q 11 and -w 22 ask for brotli's highest quality with the 22-bit window the packed streams
    // declare. The stream then goes into a one-entry store built from fresh perfect-hash tables
    // with no hash lists.
    const auto result = run_command(
        {"brotli", "-q", "11", "-w", "22", "-f", "-o", compressed.string(), source_of(path).string()});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const auto stream = read_bytes(compressed);

    auto tables = asset_packer::build_perfect_hash({path});
    ASSERT_TRUE(tables);
    // The entry's path views the loop's string, which lives to the end of the round, as long as
    // the store does.
    const shell::AssetEntry entries[] = {{path, stream}};
    const shell::AssetStore store({tables.value().key, tables.value().displacements, entries}, {}, {});
    const auto got = store.get(path);
    ASSERT_TRUE(got) << path;
    EXPECT_TRUE(*got == read_bytes(source_of(path))) << path;
  }
}

}  // namespace
