// Brotli compression of the front end's files, one complete stream per file,
// every stream declaring a 22-bit window. Files are spread over worker
// threads; the result does not depend on the thread count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "shell/base/result.h"

namespace asset_packer {

inline constexpr int kWindowBits = 22;

shell::Result<std::vector<std::uint8_t>> compress_file(std::span<const std::uint8_t> content, int quality);

shell::Result<std::vector<std::vector<std::uint8_t>>> compress_all(
    const std::vector<std::span<const std::uint8_t>>& contents, int quality, unsigned threads);

}  // namespace asset_packer
