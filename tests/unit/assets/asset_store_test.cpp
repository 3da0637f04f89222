// The asset store over the fixture front end, packed by the real packer at
// build time (tests/fixtures/frontend plus a generated file over 1 MB).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixture_assets/asset_tables.h"
#include "shell/assets/asset_store.h"
#include "test_support.h"

namespace {

using assets_test::files_under;
using assets_test::read_bytes;

// Lists every fixture source as a pair of its stored path and its file on disk, the main folder's
// files first and then the generated extra folder's.
std::vector<std::pair<std::string, std::filesystem::path>> fixture_files() {
  auto files = files_under(FIXTURE_DIR);
  auto extra = files_under(FIXTURE_EXTRA_DIR);
  files.insert(files.end(), extra.begin(), extra.end());
  return files;
}

// A store over the same tables, with one entry's stream replaced.
struct PatchedStore {
  std::vector<shell::AssetEntry> entries;
  shell::AssetStore store;
};

// Copies the entry list, puts the given stream into the path's slot and builds a new store over
// the copy, reusing the original key, displacements and hash tables. The store is made only after
// the entries have moved into result, so it is built over the vector it travels with. The copy of
// original given first is only a placeholder, replaced on the next line.
PatchedStore patched(const shell::AssetStore& original, std::string_view path,
                     std::span<const std::uint8_t> stream) {
  const auto& files = original.files();
  std::vector<shell::AssetEntry> entries(files.entries.begin(), files.entries.end());
  const auto slot = files.slot_of(path);
  entries.at(*slot).compressed = stream;
  PatchedStore result{std::move(entries), original};
  result.store = shell::AssetStore({files.key, files.displacements, result.entries}, original.script_hashes(),
                                   original.page_hashes());
  return result;
}

TEST(AssetStore, EveryFixtureFileIsFoundByteForByte) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const auto files = fixture_files();
  // The count check means the store holds no extra entries. The loop then requires every file back
  // byte for byte, and also that the fixture held an empty file and one over 1u << 20 = 1,048,576
  // bytes.
  EXPECT_EQ(store.list_entries().size(), files.size());
  bool saw_empty = false;
  bool saw_big = false;
  for (const auto& [path, source] : files) {
    const auto expected = read_bytes(source);
    const auto got = store.get(path);
    ASSERT_TRUE(got.has_value()) << path;
    EXPECT_TRUE(*got == expected) << path << ": " << got->size() << " bytes, expected " << expected.size();
    saw_empty |= expected.empty();
    saw_big |= expected.size() > (1u << 20);
  }
  EXPECT_TRUE(saw_empty && saw_big) << "the fixture should hold an empty file and one over 1 MB";
}

TEST(AssetStore, EveryStreamDeclaresA22BitWindow) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  for (const shell::AssetEntry& entry : store.list_entries()) {
    ASSERT_FALSE(entry.compressed.empty()) << entry.path;
    // WBITS: bit 0 set, then the 3-bit value 5 (17 + 5 = 22) in bits 1..3.
    EXPECT_EQ(entry.compressed[0] & 0x0f, 0x0b) << entry.path;
  }
}

TEST(AssetStore, OtherFormsOfAPathFindNothing) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  ASSERT_TRUE(store.get("/index.html"));
  // Lookup matches exact bytes, so each of these misses: case changes, a missing or extra slash,
  // "./", a trailing space, a trailing NUL (12 bytes: the 11 of the path plus NUL), leading
  // non-ASCII bytes and 1 MiB strings.
  const std::string misses[] = {
      "index.html", "/INDEX.HTML", "/Index.html", "/js/", "/js", "", "/", "//index.html", "/index.html/",
      "/./index.html", std::string("/index.html\0", 12), "/index.htm", "/index.html ", "\xff\xfe/index.html",
      std::string(1u << 20, 'a'), std::string(1u << 20, '\x80'),
  };
  for (const std::string& path : misses) EXPECT_FALSE(store.get(path)) << path.substr(0, 40);
}

TEST(AssetStore, APathLeadingToTheSlotOfAnEntryItExtendsFindsNothing) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const std::string stored = "/js/modules/api.js";
  const auto slot = store.files().slot_of(stored);
  ASSERT_TRUE(slot);
  // Find a longer path that shares the stored one as its prefix and lands in
  // the same slot; the lookup must still compare the whole path.
  std::string probe;
  // Tries the suffixes 0, 1, 2, ... in order, up to 99999, and keeps the first candidate whose
  // slot matches. The assertion after the loop fails if none does.
  for (int i = 0; i < 100000 && probe.empty(); ++i) {
    const std::string candidate = stored + std::to_string(i);
    if (store.files().slot_of(candidate) == slot) probe = candidate;
  }
  ASSERT_FALSE(probe.empty());
  EXPECT_FALSE(store.get(probe)) << probe;
  EXPECT_TRUE(store.get(stored));
}

TEST(AssetStore, TwoGetsGiveIndependentEqualBuffers) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  auto first = store.get("/js/app.js");
  auto second = store.get("/js/app.js");
  ASSERT_TRUE(first && second && !first->empty());
  EXPECT_EQ(*first, *second);
  // Different data pointers show that each get returns its own buffer. Flipping a byte of one
  // buffer then leaves a later get unchanged.
  EXPECT_NE(first->data(), second->data());
  (*first)[0] ^= 0xff;
  EXPECT_EQ(*store.get("/js/app.js"), *second);
}

TEST(AssetStore, ManyThreadsDecodeAtOnce) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const auto expected = read_bytes(std::filesystem::path(FIXTURE_EXTRA_DIR) / "media/big.bin");
  std::vector<int> ok(8, 0);
  {
    // The jthreads join when this block ends, so every ok[t] has been written before it is
    // counted.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < ok.size(); ++t) {
      threads.emplace_back([&, t] {
        const auto got = store.get("/media/big.bin");
        ok[t] = got && *got == expected;
      });
    }
  }
  EXPECT_EQ(std::count(ok.begin(), ok.end(), 1), 8);
}

TEST(AssetStore, MakingAStoreCopiesNothing) {
  const shell::AssetStore a = fixture_assets::make_asset_store();
  const shell::AssetStore b = fixture_assets::make_asset_store();
  EXPECT_EQ(a.list_entries().data(), b.list_entries().data());
  EXPECT_EQ(a.list_entries()[0].compressed.data(), b.list_entries()[0].compressed.data());
  EXPECT_EQ(a.script_hashes().data(), b.script_hashes().data());
}

TEST(AssetStore, CutShortOrCorruptStreamsGiveNothing) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  for (const std::string path : {"/index.html", "/media/big.bin", "/assets/all-bytes.bin"}) {
    const std::span<const std::uint8_t> stream = store.files().find(path)->compressed;
    ASSERT_GT(stream.size(), 1u);
    // Every cut of a small stream; a spread of cuts of a big one.
    const std::size_t step = std::max<std::size_t>(1, stream.size() / 200);
    for (std::size_t cut = 0; cut < stream.size(); cut += step) {
      const auto store_cut = patched(store, path, stream.first(cut));
      ASSERT_FALSE(store_cut.store.get(path)) << path << " cut at " << cut;
    }
  }
  const std::vector<std::uint8_t> garbage(64, 0xff);
  const auto corrupt = patched(store, "/index.html", garbage);
  EXPECT_FALSE(corrupt.store.get("/index.html"));
  EXPECT_FALSE(shell::decode_brotli_stream(garbage));
}

// Runs the pipeline through sh -c with the file as $1, so its name is never pasted into the
// script. The hex digest is uppercased for basenc, turned back into the 32 raw bytes and base64
// encoded. The result is "'sha256-" + 44 characters + "'", 53 in all.
std::string sha256_source_with_coreutils(const std::filesystem::path& file) {
  const auto result = assets_test::run_command(
      {"sh", "-c", "sha256sum \"$1\" | cut -c1-64 | tr a-f A-F | basenc --base16 -d | base64 -w0", "sh",
       file.string()});
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  return "'sha256-" + result.standard_output + "'";
}

TEST(AssetStore, ScriptHashesAreTheSameSortedListForEveryPage) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  std::vector<std::string> expected;
  for (const auto& [path, source] : fixture_files()) {
    if (path.ends_with(".js")) expected.push_back(sha256_source_with_coreutils(source));
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 6u);

  // The fixture holds six scripts. Every page, including an unknown one and the empty path, must
  // get that same sorted list, while the per-page table stays empty and shares the files' key.
  for (const std::string page : {"/index.html", "/chat.html", "/no/such/page.html", ""}) {
    const auto hashes = store.hashes_for_page(page);
    std::vector<std::string> values;
    for (const shell::ContentHash& h : hashes) {
      EXPECT_EQ(h.kind, shell::ContentKind::script);
      EXPECT_EQ(h.value.size(), 53u);
      values.emplace_back(h.value);
    }
    EXPECT_EQ(values, expected) << page;
  }
  EXPECT_TRUE(store.page_hashes().displacements.empty());
  EXPECT_TRUE(store.page_hashes().entries.empty());
  EXPECT_EQ(store.page_hashes().key, store.files().key);
}

}  // namespace
