// Decodes a PNG file into straight-alpha RGBA bytes (rows top to bottom),
// as the context's icon constants expect them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace context_generator {

struct DecodedImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Throws InputError when the file is missing or not a readable PNG.
DecodedImage decode_png_rgba(const std::filesystem::path& path);

}  // namespace context_generator
