// The compressed front end compiled into the program.
//
// An AssetStore is a handful of references to tables that the asset packer
// produced at build time; making or copying one decodes and copies nothing.
// Each get() decodes the file afresh into a buffer the caller owns: no
// cache, no shared mutable state, so any thread may call it at any time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/assets/asset_provider.h"
#include "shell/assets/asset_types.h"
#include "shell/assets/perfect_hash_map.h"

namespace shell {

class AssetStore final : public AssetProvider {
 public:
  AssetStore(PerfectHashMap<AssetEntry> files, std::span<const ContentHash> script_hashes,
             PerfectHashMap<PageHashes> page_hashes)
      : files_(files), script_hashes_(script_hashes), page_hashes_(page_hashes) {}

  void on_setup(App& app) const override;
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
  std::span<const AssetEntry> list_entries() const override;
  std::vector<ContentHash> hashes_for_page(std::string_view page_path) const override;

  const PerfectHashMap<AssetEntry>& files() const { return files_; }
  std::span<const ContentHash> script_hashes() const { return script_hashes_; }
  const PerfectHashMap<PageHashes>& page_hashes() const { return page_hashes_; }

 private:
  PerfectHashMap<AssetEntry> files_;
  std::span<const ContentHash> script_hashes_;
  PerfectHashMap<PageHashes> page_hashes_;
};

// Decodes one complete Brotli stream, feeding and collecting it in pieces of
// up to 4,096 bytes; nothing if the stream is cut short or corrupt.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stream);

}  // namespace shell
