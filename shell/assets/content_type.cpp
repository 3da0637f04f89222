/*
 * Chooses a Content-Type value for a served file. The requested path's extension is looked up
 * case-insensitively in a fixed table, and only when that finds nothing is the body inspected:
 * first against binary signatures, then for control bytes, then for leading markup. Text types
 * carry a UTF-8 charset, and an empty or non-text body with no match ends as
 * application/octet-stream.
 */
#include "shell/assets/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Extensions are stored lowercase without the dot, and each appears once, so table order does not
// matter.
constexpr std::array kByExtension{
    ExtensionType{"html", "text/html; charset=utf-8"},
    ExtensionType{"js", "text/javascript; charset=utf-8"},
    ExtensionType{"mjs", "text/javascript; charset=utf-8"},
    ExtensionType{"css", "text/css; charset=utf-8"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"png", "image/png"},
    ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"jpg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},
    ExtensionType{"webp", "image/webp"},
    ExtensionType{"ico", "image/x-icon"},
    ExtensionType{"mp3", "audio/mpeg"},
    ExtensionType{"ogg", "audio/ogg"},
    ExtensionType{"wav", "audio/wav"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"webm", "video/webm"},
    ExtensionType{"wasm", "application/wasm"},
    ExtensionType{"woff", "font/woff"},
    ExtensionType{"woff2", "font/woff2"},
    ExtensionType{"txt", "text/plain; charset=utf-8"},
    ExtensionType{"md", "text/markdown; charset=utf-8"},
    ExtensionType{"vrm", "model/gltf-binary"},
};

// Only the last path segment counts, so a dot in a folder name is ignored: "/v1.2/README" gives
// "", "/img/Logo.PNG" gives "png", "a.tar.gz" gives "gz" and ".env" gives "env".
std::string lower_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return ext;
}

bool starts_with(std::span<const std::uint8_t> body, std::string_view magic, std::size_t at = 0) {
  // A body shorter than the offset plus the magic cannot match, and this check also keeps the
  // comparison inside the buffer.
  if (body.size() < at + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), body.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// prefix must already be lowercase, since only text is folded.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Signatures of the binary formats a front end ships, checked in order.
struct Signature {
  std::string_view magic;
  std::size_t offset;
  std::string_view type;
};

// Checked first to last against the body; the offset-8 entries count only when the body also
// starts with the RIFF container prefix, which sniff checks before them.
const std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n", 0, "image/png"},
    Signature{"\xFF\xD8\xFF", 0, "image/jpeg"},
    Signature{"GIF87a", 0, "image/gif"},
    Signature{"GIF89a", 0, "image/gif"},
    Signature{"WEBP", 8, "image/webp"},
    Signature{"WAVE", 8, "audio/wav"},
    Signature{"OggS", 0, "audio/ogg"},
    Signature{"ID3", 0, "audio/mpeg"},
    Signature{"\x1A\x45\xDF\xA3", 0, "video/webm"},
    Signature{"ftyp", 4, "video/mp4"},
    Signature{std::string_view("\0asm", 4), 0, "application/wasm"},
    Signature{"wOFF", 0, "font/woff"},
    Signature{"wOF2", 0, "font/woff2"},
    Signature{"glTF", 0, "model/gltf-binary"},
    Signature{std::string_view("\0\0\1\0", 4), 0, "image/x-icon"},
};

// Any control byte other than tab, newline, carriage return and form feed, or the byte 0x7f, marks
// the body as binary; bytes from 0x80 up pass, so UTF-8 text counts as text.
bool looks_like_text(std::span<const std::uint8_t> body) {
  return std::none_of(body.begin(), body.end(), [](std::uint8_t b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7f;
  });
}

std::string sniff(std::span<const std::uint8_t> body) {
  for (const Signature& s : kSignatures) {
    if (s.offset == 8 && !starts_with(body, "RIFF")) continue;
    if (starts_with(body, s.magic, s.offset)) return std::string(s.type);
  }
  // An empty body is treated as binary rather than text.
  if (body.empty() || !looks_like_text(body)) return "application/octet-stream";

  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  // Strips the leading three-byte prefix and any leading whitespace so markup after them is still
  // recognised; the markup match ignores case, so "<!DOCTYPE HTML>" matches.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto first = text.find_first_not_of(" \t\r\n\f");
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first);
  if (starts_with_ignoring_case(text, "<!doctype html") || starts_with_ignoring_case(text, "<html")) {
    return "text/html; charset=utf-8";
  }
  if (starts_with_ignoring_case(text, "<svg")) return "image/svg+xml";
  return "text/plain; charset=utf-8";
}

}  // namespace

// The extension wins even when the body disagrees: a body with a PNG signature requested as
// "x.txt" is served as text/plain.
std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body) {
  const std::string ext = lower_extension(requested_path);
  for (const ExtensionType& e : kByExtension) {
    if (e.extension == ext) return std::string(e.type);
  }
  return sniff(body);
}

}  // namespace shell
