// What the shell needs from whatever carries the front end: a set-up hook,
// file contents by absolute path, the raw entries, and the hash sources for
// a page. The application context owns one provider for the whole process;
// every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/assets/asset_types.h"

namespace shell {

class App;

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;

  // Called once while the application is set up.
  virtual void on_setup(App& app) const = 0;
  // The decoded content of the file at `path` (absolute form, byte for
  // byte), in a new buffer; nothing when there is no such file or its data
  // cannot be decoded.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
  // Every entry in slot order, content still compressed.
  virtual std::span<const AssetEntry> list_entries() const = 0;
  // The hashes that apply to every page, then the page's own ones.
  virtual std::vector<ContentHash> hashes_for_page(std::string_view page_path) const = 0;
};

}  // namespace shell
