// The records the asset tables are made of. All of them only refer to
// static read-only data produced at build time; none owns anything.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// One file of the front end: its absolute path ("/index.html") and its
// content as one complete Brotli stream.
struct AssetEntry {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
};

enum class ContentKind : std::uint8_t { script, style };

// A hash source for a content security policy: "'sha256-<base64>'".
struct ContentHash {
  ContentKind kind = ContentKind::script;
  std::string_view value;
};

// One entry of the per-page hash map: a page path and that page's own hashes.
struct PageHashes {
  std::string_view path;
  std::span<const ContentHash> hashes;
};

}  // namespace shell
