#include "shell/assets/serve.h"

#include <array>
#include <optional>

#include "shell/assets/content_type.h"
#include "shell/assets/text_decoding.h"

namespace shell {
namespace {

std::string lookup_path_for(std::string_view request_path) {
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string text = to_valid_utf8(percent_decode(request_path));
  if (text.empty()) {
    text = "index.html";
  } else if (text.front() == '/') {
    text.erase(0, 1);
  }
  if (!text.empty() && text.front() == '/') return text;
  return "/" + text;
}

}  // namespace

ServedAsset serve_asset(const AssetProvider& provider, std::string_view request_path) {
  const std::string lookup = lookup_path_for(request_path);
  const std::array<std::string, 4> candidates{lookup, lookup + ".html", lookup + "/index.html",
                                              std::string(kStartPagePath)};

  for (const std::string& candidate : candidates) {
    std::optional<std::vector<std::uint8_t>> body = provider.get(candidate);
    if (!body) continue;

    ServedAsset served{200, {}, std::move(*body), candidate};
    if (candidate.ends_with(".html")) {
      const std::string_view raw(reinterpret_cast<const char*>(served.body.data()), served.body.size());
      std::string text = to_valid_utf8(raw);
      if (text != raw) served.body.assign(text.begin(), text.end());
    }
    served.content_type = content_type_for(lookup, served.body);
    return served;
  }

  const std::string message = "asset not found: " + std::string(kStartPagePath);
  return {500, "text/plain; charset=utf-8", {message.begin(), message.end()}, {}};
}

}  // namespace shell
