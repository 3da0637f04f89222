/*
 * Searches for a perfect hash of the asset paths. build_perfect_hash draws keys from a splitmix64
 * sequence that starts from seed 0 and passes each key to try_key. try_key groups paths into
 * buckets by their hash g and, largest bucket first, searches displacement pairs until every path
 * of the bucket lands on a free, distinct slot. If any bucket finds no pair, that key is
 * abandoned, and after kMaxKeys keys the build fails.
 */
#include "perfect_hash_builder.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace asset_packer {
namespace {

constexpr int kMaxKeys = 1000;
// Marks an empty slot; the path count is capped far below this value, so no path index can equal
// it.
constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();

// Advances state in place, so successive calls on the same state give the fixed key sequence.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Tries one key; nothing if some bucket finds no pair.
std::optional<PerfectHashTables> try_key(std::uint64_t key, const std::vector<std::string>& paths) {
  const auto n = static_cast<std::uint32_t>(paths.size());
  // For example, 12 paths give (12 + 4) / 5 = 3 buckets.
  const std::size_t pair_count = displacement_count(paths.size());

  std::vector<shell::SlotHashes> hashes(n);
  std::vector<std::vector<std::uint32_t>> buckets(pair_count);
  for (std::uint32_t i = 0; i < n; ++i) {
    hashes[i] = shell::slot_hashes(key, paths[i]);
    buckets[hashes[i].g % pair_count].push_back(i);
  }
  // Biggest buckets first, while most slots are still free.
  std::vector<std::uint32_t> bucket_order(pair_count);
  for (std::uint32_t b = 0; b < pair_count; ++b) bucket_order[b] = b;
  // stable_sort keeps buckets of equal size in index order, so the search order and the tables are
  // reproducible.
  std::stable_sort(bucket_order.begin(), bucket_order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  // There are exactly n slots for n paths, so a full placement gives each slot exactly one path.
  PerfectHashTables tables{key, std::vector<shell::Displacement>(pair_count), std::vector<std::uint32_t>(n, kFree)};
  std::vector<std::uint32_t> trial;
  for (const std::uint32_t b : bucket_order) {
    const auto& bucket = buckets[b];
    // Buckets are sorted by size, largest first, so the first empty one means all the rest are
    // empty too.
    if (bucket.empty()) break;
    bool placed = false;
    // Up to n × n pairs are tried for each bucket before the key is given up.
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        trial.clear();
        bool fits = true;
        for (const std::uint32_t i : bucket) {
          const std::uint32_t slot = shell::displaced_slot(hashes[i], {d1, d2}, n);
          // trial catches two paths of the same bucket landing on one slot, which slot_to_path
          // cannot show because nothing is committed yet.
          if (tables.slot_to_path[slot] != kFree ||
              std::find(trial.begin(), trial.end(), slot) != trial.end()) {
            fits = false;
            break;
          }
          trial.push_back(slot);
        }
        if (!fits) continue;
        // Slots are written only once the whole bucket fits, so a failed pair leaves the tables
        // untouched.
        for (std::size_t k = 0; k < bucket.size(); ++k) tables.slot_to_path[trial[k]] = bucket[k];
        tables.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return tables;
}

}  // namespace

std::size_t displacement_count(std::size_t path_count) { return (path_count + 4) / 5; }

shell::Result<PerfectHashTables> build_perfect_hash(const std::vector<std::string>& paths) {
  // No paths give default tables: key 0, no displacements, no slots.
  if (paths.empty()) return PerfectHashTables{};
  if (paths.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
    return shell::Error{"too many files for one asset table"};
  }
  std::uint64_t seed = 0;
  for (int attempt = 0; attempt < kMaxKeys; ++attempt) {
    const std::uint64_t key = splitmix64(seed);
    if (auto tables = try_key(key, paths)) return std::move(*tables);
  }
  return shell::Error{"no perfect-hash key found after " + std::to_string(kMaxKeys) + " keys"};
}

}  // namespace asset_packer
