// How the shell answers a request for its own URL scheme from an asset
// provider: the path normalisation, the fallback chain that ends at the
// start page, and the content type. Pure: no I/O, no GLib, no WebKit, so the
// scheme handler stays a thin adapter and this rule is tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_provider.h"

namespace shell {

struct ServedAsset {
  int status = 0;
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::string path;  // the provider path that was served; empty on failure
};

// The start page every unmatched request falls back to.
inline constexpr std::string_view kStartPagePath = "/index.html";

// `request_path` is the URL path as the engine reports it: percent-encoded,
// dot segments resolved, empty for the bare origin.
ServedAsset serve_asset(const AssetProvider& provider, std::string_view request_path);

}  // namespace shell
