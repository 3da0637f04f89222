// The whole packing step on files already in memory: compress every file,
// place the paths with a perfect hash, hash the scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "front_end.h"
#include "shell/base/result.h"
#include "table_writer.h"

namespace asset_packer {

struct InputFile {
  std::string path;  // asset path, "/..."
  std::vector<std::uint8_t> content;
};

shell::Result<PackedFrontEnd> pack(const std::vector<InputFile>& inputs, int quality, unsigned threads);

// Reads the collected files from disk.
shell::Result<std::vector<InputFile>> read_inputs(const std::vector<SourceFile>& files);

}  // namespace asset_packer
