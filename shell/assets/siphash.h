// SipHash with 128-bit output, as the reference design defines it.
//
// The asset tables are addressed through SipHash-1-3; the round counts are
// template parameters so the same code can be checked against the published
// SipHash-2-4 reference vectors as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstring>
#include <span>

namespace shell {

struct SipHash128 {
  std::uint64_t h1 = 0;  // first output word (bytes 0..7, little-endian)
  std::uint64_t h2 = 0;  // second output word (bytes 8..15)
};

namespace siphash_detail {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

inline std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

}  // namespace siphash_detail

// SipHash-c-d over `message` with the key words k0 (key bytes 0..7) and
// k1 (key bytes 8..15), 128-bit output variant.
template <int C, int D>
SipHash128 siphash_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
  siphash_detail::State s{0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1,
                          0x6c7967656e657261ULL ^ k0, 0x7465646279746573ULL ^ k1};
  s.v1 ^= 0xee;

  auto compress = [&s](std::uint64_t m) {
    s.v3 ^= m;
    for (int i = 0; i < C; ++i) s.round();
    s.v0 ^= m;
  };

  const std::size_t whole = message.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) compress(siphash_detail::load_le64(message.data() + i));

  std::uint64_t last = static_cast<std::uint64_t>(message.size() & 0xff) << 56;
  for (std::size_t i = whole; i < message.size(); ++i) {
    last |= static_cast<std::uint64_t>(message[i]) << (8 * (i - whole));
  }
  compress(last);

  SipHash128 out;
  s.v2 ^= 0xee;
  for (int i = 0; i < D; ++i) s.round();
  out.h1 = s.fold();
  s.v1 ^= 0xdd;
  for (int i = 0; i < D; ++i) s.round();
  out.h2 = s.fold();
  return out;
}

inline SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1,
                                std::span<const std::uint8_t> message) {
  return siphash_128<1, 3>(k0, k1, message);
}

}  // namespace shell
