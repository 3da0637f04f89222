// A read-only perfect-hash map of the hash-and-displace kind over SipHash-1-3.
//
// The tables (key, displacement pairs, entries in their slots) are computed
// at build time by the asset packer; at run time a lookup is one hash, one
// pair, one slot and one comparison. There is no probing: a path either sits
// in the slot its hash leads to or it is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "shell/assets/siphash.h"

namespace shell {

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// The three 32-bit numbers a path contributes to its slot.
struct SlotHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

inline SlotHashes slot_hashes(std::uint64_t key, std::string_view path) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
  const SipHash128 h = siphash13_128(0, key, {bytes, path.size()});
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

// Slot of a path given its hashes and its pair; all arithmetic wraps at 2^32.
inline std::uint32_t displaced_slot(const SlotHashes& h, Displacement d, std::uint32_t entry_count) {
  return (d.d2 + h.f1 * d.d1 + h.f2) % entry_count;
}

// Entry must have a `path` member convertible to std::string_view.
template <typename Entry>
struct PerfectHashMap {
  std::uint64_t key = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;

  // The slot `path` leads to, or nothing when the map has no pairs.
  std::optional<std::uint32_t> slot_of(std::string_view path) const {
    if (displacements.empty() || entries.empty()) return std::nullopt;
    const SlotHashes h = slot_hashes(key, path);
    const Displacement d = displacements[h.g % displacements.size()];
    return displaced_slot(h, d, static_cast<std::uint32_t>(entries.size()));
  }

  const Entry* find(std::string_view path) const {
    const auto slot = slot_of(path);
    if (!slot) return nullptr;
    const Entry& entry = entries[*slot];
    return std::string_view(entry.path) == path ? &entry : nullptr;
  }
};

}  // namespace shell
