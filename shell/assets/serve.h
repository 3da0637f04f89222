// How the shell answers a request for its own URL scheme from an asset
// provider: which addresses are its own, the path normalisation, the
// fallback chain that ends at the start page, and the content type. No I/O
// and no WebKit, so the scheme handler stays a thin adapter and this rule is
// tested on its own.
#pragma once

#include <cstdint>
#include <optional>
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

// The shell serves one origin: this scheme with this host.
inline constexpr std::string_view kAssetScheme = "app";
inline constexpr std::string_view kAssetHost = "localhost";

// The path of `address` (percent-encoded as it came, "" for the bare origin)
// when it names the shell's own origin: the scheme and host compared without
// case, and no port or user information, which would make another origin
// with the same files. Nothing for any other address. A "%" that starts no
// valid escape is kept as it is.
std::optional<std::string> asset_request_path(std::string_view address);

// The start page every unmatched request falls back to.
inline constexpr std::string_view kStartPagePath = "/index.html";

// `request_path` is the URL path as the engine reports it: percent-encoded,
// dot segments resolved, empty for the bare origin.
ServedAsset serve_asset(const AssetProvider& provider, std::string_view request_path);

}  // namespace shell
