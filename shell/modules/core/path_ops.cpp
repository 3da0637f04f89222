/*
 * Does path text operations with '/' as the only separator. join_paths and resolve_paths both
 * finish in normalize_path, and path_extname reads the result of path_basename.
 */
#include "shell/modules/core/path_ops.h"

#include "shell/acl/canonical_path.h"

namespace shell {

std::string normalize_path(std::string_view path) {
  bool absolute = path_is_absolute(path);
  std::vector<std::string_view> parts;
  for (std::string_view part : path_components(path)) {
    if (part == "..") {
      // A ".." drops the previous real part. With nothing to drop, it vanishes at an absolute root
      // and is kept in a relative path. Parts a, b, .., .., .. give "/" when absolute and ".."
      // when relative.
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out.append(parts[i]);
  }
  // Everything cancelled, as with a/.., leaves an empty string, answered as ".".
  return out.empty() ? "." : out;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string resolve_paths(const std::vector<std::string>& parts, std::string_view cwd) {
  std::vector<std::string> used;
  bool absolute = false;
  // Scans from the right and stops after the first absolute part. For /x, y, /z, w, only /z and w
  // are used, giving "/z/w". Empty parts are skipped.
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    used.insert(used.begin(), *it);
    absolute = path_is_absolute(*it);
  }
  if (!absolute) used.insert(used.begin(), std::string(cwd));
  return join_paths(used);
}

namespace {

// The path without trailing separators ("/" stays "/").
std::string_view trimmed(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string path_dirname(std::string_view path) {
  path = trimmed(path);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  // Trimming again removes a run of separators before the last part: "/a/b//" gives "/a", "a//b"
  // gives "a", "/a" gives "/", and "a" gives ".".
  return std::string(trimmed(path.substr(0, slash)));
}

std::string path_basename(std::string_view path, std::string_view ext) {
  path = trimmed(path);
  if (path == "/") return "";
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!ext.empty()) {
    std::string suffix;
    if (ext.front() != '.') suffix.push_back('.');
    suffix.append(ext);
    // The name must be longer than the suffix, so "file.txt" with "txt" gives "file", but ".txt"
    // stays ".txt".
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
  }
  return std::string(name);
}

Result<std::string> path_extname(std::string_view path) {
  std::string name = path_basename(path);
  std::size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
    return Error{"the path \"" + std::string(path) + "\" has no extension"};
  return name.substr(dot + 1);
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace shell
