// The one record the webview application shell is built from: the
// configuration, the asset store, the package description, the command
// authority, the icons and the page scripts of the global bridge.
//
// Generated code fills it once per process, at start-up; afterwards the shell
// owns it and nothing changes it, so any thread may read it without a lock.
// Members are declared in the order in which they are made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/acl/command_authority.h"
#include "shell/context/app_config.h"
#include "shell/context/package_metadata.h"
#include "shell/context/rgba_image.h"

namespace shell {

class AssetProvider;

// How a page's messages reach the shell: straight, with no isolation layer.
enum class BridgePattern { plain };

// The page scripts of the global bridge, in the order the shell runs them:
// the core bridge first, then one script per service module. The texts are
// read-only static data; this refers to them.
struct GlobalApiScripts {
  std::span<const std::string_view> scripts;

  [[nodiscard]] std::size_t size() const { return scripts.size(); }
  [[nodiscard]] std::string_view operator[](std::size_t i) const { return scripts[i]; }
  [[nodiscard]] auto begin() const { return scripts.begin(); }
  [[nodiscard]] auto end() const { return scripts.end(); }
};

struct AppContext {
  AppContext();
  ~AppContext();
  AppContext(AppContext&&) noexcept;
  AppContext& operator=(AppContext&&) noexcept;
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  AppConfig config;
  std::unique_ptr<AssetProvider> assets;
  PackageMetadata package;
  CommandAuthority authority;
  std::optional<RgbaImage> default_window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::optional<RgbaImage> tray_icon;
  BridgePattern bridge_pattern = BridgePattern::plain;
  std::optional<GlobalApiScripts> global_api_scripts;
};

}  // namespace shell
