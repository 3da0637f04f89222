// The packer's perfect-hash search against the run-time lookup rule, on a
// few thousand generated paths and on the smallest sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "perfect_hash_builder.h"
#include "shell/assets/perfect_hash_map.h"

namespace {

// Entry type for the map in these tests, holding only the path.
struct Named {
  std::string_view path;
};

// Path i goes under language i % 10 with namespace i / 10, so no two collide. Each i divisible by
// 7 also adds a css page while room remains. For count 2 the result is
// "/js/modules/i18n/ar/namespace_0.json" and then "/css/pages/p0.css".
std::vector<std::string> generated_paths(std::size_t count) {
  const char* langs[] = {"ar", "de", "en", "es", "pt-BR", "zh-Hans", "zh-Hant", "fr", "ja", "ko"};
  std::vector<std::string> paths;
  for (std::size_t i = 0; paths.size() < count; ++i) {
    paths.push_back("/js/modules/i18n/" + std::string(langs[i % 10]) + "/namespace_" + std::to_string(i / 10) +
                    ".json");
    if (paths.size() < count && i % 7 == 0) paths.push_back("/css/pages/p" + std::to_string(i) + ".css");
  }
  return paths;
}

// Checks the tables from both sides: (n + 4) / 5 displacement pairs, every pair value below n, and
// slot_to_path holding n distinct indexes. A map over the entries placed in slot order must then
// give each path its own slot and the address of its own entry.
void expect_every_path_in_its_own_slot(const std::vector<std::string>& paths) {
  auto built = asset_packer::build_perfect_hash(paths);
  ASSERT_TRUE(built) << built.error();
  const auto& tables = built.value();
  const std::size_t n = paths.size();

  EXPECT_EQ(tables.displacements.size(), (n + 4) / 5);
  for (const shell::Displacement& d : tables.displacements) {
    EXPECT_LT(d.d1, n);
    EXPECT_LT(d.d2, n);
  }
  ASSERT_EQ(tables.slot_to_path.size(), n);
  EXPECT_EQ(std::set<std::uint32_t>(tables.slot_to_path.begin(), tables.slot_to_path.end()).size(), n)
      << "every slot holds exactly one path";

  std::vector<Named> entries;
  for (const std::uint32_t index : tables.slot_to_path) entries.push_back({paths[index]});
  const shell::PerfectHashMap<Named> map{tables.key, tables.displacements, entries};
  for (std::size_t slot = 0; slot < n; ++slot) {
    const std::string_view path = entries[slot].path;
    ASSERT_EQ(map.slot_of(path), slot) << path;
    ASSERT_EQ(map.find(path), &entries[slot]) << path;
  }
}

TEST(PerfectHashBuilder, ThousandsOfPathsEachInItsOwnSlot) {
  expect_every_path_in_its_own_slot(generated_paths(3000));
}

TEST(PerfectHashBuilder, SmallestSizes) {
  // These sizes sit around the five-paths-per-pair step: 1, 2, 4 and 5 need one pair, 6 needs two
  // and 11 needs three.
  for (std::size_t n : {1, 2, 4, 5, 6, 11}) expect_every_path_in_its_own_slot(generated_paths(n));
}

TEST(PerfectHashBuilder, SamePathsGiveTheSameTables) {
  const auto paths = generated_paths(2326);
  auto first = asset_packer::build_perfect_hash(paths);
  auto second = asset_packer::build_perfect_hash(paths);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value().key, second.value().key);
  EXPECT_EQ(first.value().slot_to_path, second.value().slot_to_path);
  ASSERT_EQ(first.value().displacements.size(), second.value().displacements.size());
  for (std::size_t i = 0; i < first.value().displacements.size(); ++i) {
    EXPECT_EQ(first.value().displacements[i].d1, second.value().displacements[i].d1);
    EXPECT_EQ(first.value().displacements[i].d2, second.value().displacements[i].d2);
  }
}

// A key with no displacement pairs finds nothing, even for a path that is among the entries. A
// default-built map finds nothing for the empty path.
TEST(PerfectHashMap, WithoutPairsAnswersNothing) {
  const Named entries[] = {{"/index.html"}};
  const shell::PerfectHashMap<Named> map{7, {}, entries};
  EXPECT_EQ(map.slot_of("/index.html"), std::nullopt);
  EXPECT_EQ(map.find("/index.html"), nullptr);
  const shell::PerfectHashMap<Named> empty{};
  EXPECT_EQ(empty.find(""), nullptr);
}

}  // namespace
