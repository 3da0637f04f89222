// Hash sources for a content security policy: "'sha256-" + Base64 of the
// SHA-256 of the bytes + "'".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace asset_packer {

std::string sha256_hash_source(std::span<const std::uint8_t> content);

}  // namespace asset_packer
