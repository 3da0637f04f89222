// SipHash with 128-bit output against published vectors: the reference
// design's SipHash-2-4-128 table (key 00..0f, message 00..len-1), which
// pins down word loading, the length byte and both finalisations, and the
// published SipHash-1-3-128 vector for the empty message, which pins down
// the round counts the asset tables use.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/assets/perfect_hash_map.h"
#include "shell/assets/siphash.h"

namespace {

constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

using Digest = std::array<std::uint8_t, 16>;

Digest bytes_of(shell::SipHash128 h) {
  Digest d{};
  for (int i = 0; i < 8; ++i) {
    d[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h.h1 >> (8 * i));
    d[static_cast<std::size_t>(i + 8)] = static_cast<std::uint8_t>(h.h2 >> (8 * i));
  }
  return d;
}

std::vector<std::uint8_t> counting_message(std::size_t length) {
  std::vector<std::uint8_t> m(length);
  for (std::size_t i = 0; i < length; ++i) m[i] = static_cast<std::uint8_t>(i);
  return m;
}

struct Vector {
  std::size_t length;
  Digest expected;
};

TEST(SipHash, Reference24With128BitOutput) {
  const Vector vectors[] = {
      {0, {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93}},
      {1, {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc, 0x45}},
      {7, {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0, 0x82, 0x39}},
      {8, {0x3b, 0x62, 0xa9, 0xba, 0x62, 0x58, 0xf5, 0x61, 0x0f, 0x83, 0xe2, 0x64, 0xf3, 0x14, 0x97, 0xb4}},
      {9, {0x26, 0x44, 0x99, 0x06, 0x0a, 0xd9, 0xba, 0xab, 0xc4, 0x7f, 0x8b, 0x02, 0xbb, 0x6d, 0x71, 0xed}},
      {15, {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11, 0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf, 0xc3, 0xd9}},
      {16, {0x6e, 0xe2, 0xa4, 0xca, 0x67, 0xb0, 0x54, 0xbb, 0xfd, 0x33, 0x15, 0xbf, 0x85, 0x23, 0x05, 0x77}},
      {17, {0x47, 0x3d, 0x06, 0xe8, 0x73, 0x8d, 0xb8, 0x98, 0x54, 0xc0, 0x66, 0xc4, 0x7a, 0xe4, 0x77, 0x40}},
      {63, {0x51, 0x50, 0xd1, 0x77, 0x2f, 0x50, 0x83, 0x4a, 0x50, 0x3e, 0x06, 0x9a, 0x97, 0x3f, 0xbd, 0x7c}},
  };
  for (const Vector& v : vectors) {
    const auto message = counting_message(v.length);
    EXPECT_EQ(bytes_of(shell::siphash_128<2, 4>(kK0, kK1, message)), v.expected) << "length " << v.length;
  }
}

TEST(SipHash, Published13With128BitOutput) {
  const Digest expected{0xe7, 0x7e, 0xbc, 0xb2, 0x27, 0x88, 0xa5, 0xbe,
                        0xfd, 0x62, 0xdb, 0x6a, 0xdd, 0x30, 0x30, 0x01};
  EXPECT_EQ(bytes_of(shell::siphash13_128(kK0, kK1, {})), expected);
}

TEST(PerfectHashSlot, ArithmeticWrapsAt32Bits) {
  // 2 * 0xffffffff + 1 + 5 wraps to 4 in 32 bits; in 64 bits it would be
  // 0x200000004, which is 6 modulo 7.
  const shell::SlotHashes h{0, 0xffffffffu, 5};
  EXPECT_EQ(shell::displaced_slot(h, {2, 1}, 7), 4u);
}

TEST(PerfectHashSlot, WordsComeFromBothHalvesOfTheDigest) {
  const std::string path = "/index.html";
  const auto digest = shell::siphash13_128(0, 42, {reinterpret_cast<const std::uint8_t*>(path.data()), path.size()});
  const shell::SlotHashes h = shell::slot_hashes(42, path);
  EXPECT_EQ(h.g, static_cast<std::uint32_t>(digest.h1 >> 32));
  EXPECT_EQ(h.f1, static_cast<std::uint32_t>(digest.h1));
  EXPECT_EQ(h.f2, static_cast<std::uint32_t>(digest.h2));
}

}  // namespace
