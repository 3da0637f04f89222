/*
 * Resolves an absolute path to its canonical form by walking its components from a stack, one at a
 * time. Symbolic links found by lstat have their targets pushed back onto the same stack, so links
 * inside links are resolved by the same loop. Links are counted, and the count is capped at
 * max_links. Once a component is found missing, the rest are appended as written. path_components
 * provides the splitting for both the input and each link target.
 */
#include "shell/acl/canonical_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace shell {
namespace {

// The kernel's own limit on links followed while resolving one path.
constexpr int max_links = 40;

// Pushes the components of `text` so that the first one is popped first.
void push_components(std::vector<std::string>& stack, std::string_view text) {
  const std::vector<std::string_view> parts = path_components(text);
  stack.insert(stack.end(), parts.rbegin(), parts.rend());
}

// readlink adds no terminating NUL and cuts long targets silently. A result that fills the whole
// buffer may be cut, so the buffer doubles and the read repeats. With a hint of 10 the buffer is
// 11, and a 10-byte target returns at once. A hint of 0 starts the buffer at 256.
Result<std::string> read_link(const std::string& path, std::size_t size_hint) {
  std::vector<char> buffer(size_hint > 0 ? size_hint + 1 : 256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return Error{"cannot read link " + path + ": " + std::strerror(errno)};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

// "//a/./b/" gives {"a", ".", "b"}, and "" or "/" gives no parts. Since start is allowed to reach
// path.size(), the last segment is included.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

Result<std::string> canonical_path(std::string_view path) {
  // lstat and readlink take C strings, which a NUL would cut short.
  if (path.find('\0') != std::string_view::npos) return Error{"path contains a NUL byte"};
  if (path.empty() || path.front() != '/') {
    return Error{"path is not absolute: " + std::string(path)};
  }
  std::vector<std::string> pending;
  push_components(pending, path);

  std::string resolved;  // "" stands for "/"
  std::size_t depth = 0;
  // Depth of the first component found missing: below it nothing exists, so
  // nothing is looked up until ".." climbs back above it.
  std::size_t missing_from = SIZE_MAX;
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    // At the root, ".." stays at the root.
    if (part == "..") {
      if (depth > 0) {
        resolved.erase(resolved.rfind('/'));
        --depth;
        // missing_from is the depth of the missing component. In "/a/gone/../b", "gone" sets it to
        // 2. The ".." brings depth back to 1, which clears it, so "b" is looked up again.
        if (depth < missing_from) missing_from = SIZE_MAX;
      }
      continue;
    }
    std::string candidate = resolved + "/" + part;
    if (missing_from == SIZE_MAX) {
      struct stat st {};
      if (::lstat(candidate.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
          if (++links > max_links) return Error{"too many symbolic links in " + std::string(path)};
          Result<std::string> target = read_link(candidate, static_cast<std::size_t>(st.st_size));
          if (!target) return Error{target.error()};
          // An absolute target restarts from the root. A relative one resolves against the link's
          // parent, because resolved does not yet hold the link itself.
          if (target.value().starts_with('/')) {
            resolved.clear();
            depth = 0;
          }
          push_components(pending, target.value());
          continue;
        }
      } else if (errno == ENOENT || errno == ENOTDIR) {
        missing_from = depth + 1;
      } else {
        return Error{"cannot inspect " + candidate + ": " + std::strerror(errno)};
      }
    }
    resolved = std::move(candidate);
    ++depth;
  }
  return resolved.empty() ? std::string("/") : resolved;
}

}  // namespace shell
