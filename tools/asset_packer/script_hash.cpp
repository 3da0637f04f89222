/*
 * Builds a content security policy hash source for a script from GLib's SHA-256 checksum and
 * Base64 encoder; GUniquePtr releases both GLib objects.
 */
#include "script_hash.h"

#include <glib.h>

#include <array>
#include <algorithm>

#include "shell/base/gobject_ptr.h"

namespace asset_packer {

std::string sha256_hash_source(std::span<const std::uint8_t> content) {
  shell::GUniquePtr<GChecksum> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  // GChecksum takes a signed length; feed large inputs in parts.
  constexpr std::size_t kPart = 1u << 30;
  // For example, 2.5 GiB is fed as parts of 1 GiB, 1 GiB and 0.5 GiB, each small enough for
  // gssize.
  for (std::size_t at = 0; at < content.size(); at += kPart) {
    const std::size_t part = std::min(kPart, content.size() - at);
    g_checksum_update(checksum.get(), content.data() + at, static_cast<gssize>(part));
  }
  std::array<guint8, 32> digest{};
  // 32 bytes is the size of a SHA-256 digest; length is passed in as the buffer size and holds the
  // digest size afterwards.
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  shell::GUniquePtr<gchar> base64(g_base64_encode(digest.data(), length));
  return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace asset_packer
