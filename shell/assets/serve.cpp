/*
 * Turns an address on the shell's own scheme into a response from the asset provider.
 * asset_request_path accepts only the one origin and gives back the path, still percent-encoded.
 * serve_asset normalises that path, tries a fixed chain of provider paths and repairs HTML into
 * valid UTF-8. It answers 500 only when even the start page is missing.
 */
#include "shell/assets/serve.h"

#include <array>
#include <optional>

#include "shell/assets/content_type.h"
#include "shell/assets/text_decoding.h"
#include "shell/base/gobject_ptr.h"

namespace shell {
namespace {

// The result always begins with one '/'. For example, "" and "/" become "/index.html", "/docs/"
// becomes "/docs", and "/a%2Fb" becomes "/a/b", so an encoded slash acts as a separator.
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

// A null component, such as an address with no host, never matches.
bool same_ascii_word(const char* text, std::string_view word) {
  return text && std::string_view(text).size() == word.size() &&
         g_ascii_strncasecmp(text, word.data(), word.size()) == 0;
}

}  // namespace

std::optional<std::string> asset_request_path(std::string_view address) {
  // Relaxed: the engine passes a stray "%" through as it is, and such an
  // address is still a request for one of our files.
  const std::string text(address);
  // G_URI_FLAGS_ENCODED leaves the path percent-encoded, so lookup_path_for does the only
  // decoding.
  GUniquePtr<GUri> uri(g_uri_parse(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr));
  if (!uri) return std::nullopt;
  // GLib reports an absent port as -1, so any explicit port makes the address another origin.
  const bool ours = same_ascii_word(g_uri_get_scheme(uri.get()), kAssetScheme) &&
                    same_ascii_word(g_uri_get_host(uri.get()), kAssetHost) && g_uri_get_port(uri.get()) == -1 &&
                    g_uri_get_userinfo(uri.get()) == nullptr;
  if (!ours) return std::nullopt;
  return std::string(g_uri_get_path(uri.get()));
}

ServedAsset serve_asset(const AssetProvider& provider, std::string_view request_path) {
  const std::string lookup = lookup_path_for(request_path);
  // The first path the provider has wins: "/docs" tries "/docs", "/docs.html", "/docs/index.html",
  // then the start page.
  const std::array<std::string, 4> candidates{lookup, lookup + ".html", lookup + "/index.html",
                                              std::string(kStartPagePath)};

  for (const std::string& candidate : candidates) {
    std::optional<std::vector<std::uint8_t>> body = provider.get(candidate);
    if (!body) continue;

    ServedAsset served{200, {}, std::move(*body), candidate};
    if (candidate.ends_with(".html")) {
      const std::string_view raw(reinterpret_cast<const char*>(served.body.data()), served.body.size());
      std::string text = to_valid_utf8(raw);
      // The body is rewritten only when the repair changed something.
      if (text != raw) served.body.assign(text.begin(), text.end());
    }
    // The type is judged from the normalised request path and the body that was served.
    served.content_type = content_type_for(lookup, served.body);
    return served;
  }

  const std::string message = "asset not found: " + std::string(kStartPagePath);
  return {500, "text/plain; charset=utf-8", {message.begin(), message.end()}, {}};
}

}  // namespace shell
