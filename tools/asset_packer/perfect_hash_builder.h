// Finds a key and displacement pairs that put every path in its own slot
// under the lookup rule of shell::PerfectHashMap: one pair for every five
// paths (rounded up), d1 and d2 below the path count, as many slots as paths.
// Keys are tried in a fixed sequence, so the same paths give the same tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/assets/perfect_hash_map.h"
#include "shell/base/result.h"

namespace asset_packer {

struct PerfectHashTables {
  std::uint64_t key = 0;
  std::vector<shell::Displacement> displacements;
  std::vector<std::uint32_t> slot_to_path;  // index into the input paths, per slot
};

std::size_t displacement_count(std::size_t path_count);

// Paths must be distinct.
shell::Result<PerfectHashTables> build_perfect_hash(const std::vector<std::string>& paths);

}  // namespace asset_packer
