/*
 * Loads the collected files into memory and builds a PackedFrontEnd from them. contents and paths
 * are filled in input order, so index i in the compressed streams, in the perfect-hash slots and
 * in packed.files all refer to the same file. Every path ending in ".js" also gets a content
 * security policy hash source.
 */
#include "pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "compress.h"
#include "script_hash.h"

namespace asset_packer {

shell::Result<PackedFrontEnd> pack(const std::vector<InputFile>& inputs, int quality, unsigned threads) {
  // These spans point into inputs, which must stay alive until compress_all returns.
  std::vector<std::span<const std::uint8_t>> contents;
  std::vector<std::string> paths;
  for (const InputFile& input : inputs) {
    contents.emplace_back(input.content);
    paths.push_back(input.path);
  }
  auto compressed = compress_all(contents, quality, threads);
  if (!compressed) return shell::Error{compressed.error()};
  auto tables = build_perfect_hash(paths);
  if (!tables) return shell::Error{tables.error()};

  PackedFrontEnd packed;
  packed.tables = std::move(tables).value();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Index i of the compressed list is paired with input i, relying on compress_all keeping input
    // order.
    packed.files.push_back({inputs[i].path, std::move(compressed.value()[i])});
    if (inputs[i].path.ends_with(".js")) packed.script_hashes.push_back(sha256_hash_source(inputs[i].content));
  }
  // Sorting by text makes the hash list independent of the order of the files.
  std::sort(packed.script_hashes.begin(), packed.script_hashes.end());
  return packed;
}

shell::Result<std::vector<InputFile>> read_inputs(const std::vector<SourceFile>& files) {
  std::vector<InputFile> inputs;
  inputs.reserve(files.size());
  for (const SourceFile& file : files) {
    std::ifstream in(file.source, std::ios::binary);
    if (!in) return shell::Error{"cannot read " + file.source.string()};
    // The whole file is read; bad() is set only by a read error, not by reaching the end.
    std::vector<std::uint8_t> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return shell::Error{"cannot read " + file.source.string()};
    inputs.push_back({file.path, std::move(content)});
  }
  return inputs;
}

}  // namespace asset_packer
