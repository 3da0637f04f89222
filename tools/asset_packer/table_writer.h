// Writing the packed front end as build outputs: one binary blob with every
// path, stream and hash text, an assembler file that places the blob in
// read-only data with .incbin, a C++ file with the tables that point into
// it, and a header declaring the factory of the AssetStore. A file is only
// rewritten when its content changes, so unchanged tables rebuild nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "perfect_hash_builder.h"
#include "shell/base/result.h"

namespace asset_packer {

struct PackedFile {
  std::string path;
  std::vector<std::uint8_t> compressed;
};

struct PackedFrontEnd {
  std::vector<PackedFile> files;    // input order
  PerfectHashTables tables;         // slots index into `files`
  std::vector<std::string> script_hashes;  // sorted
};

struct OutputNames {
  std::filesystem::path out_dir;
  std::string name_space;  // C++ namespace of make_asset_store(); also names the header folder
};

// Generated file names inside out_dir.
inline constexpr const char* kBlobName = "asset_blob.bin";
inline constexpr const char* kSourceName = "asset_tables.cpp";
inline constexpr const char* kAssemblyName = "asset_tables.S";
inline constexpr const char* kHeaderName = "asset_tables.h";

shell::Status write_tables(const PackedFrontEnd& packed, const OutputNames& names);

// Writes `content` to `file` unless it already holds exactly that.
shell::Status write_if_changed(const std::filesystem::path& file, std::string_view content);

}  // namespace asset_packer
