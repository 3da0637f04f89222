// Pure path text operations of the path module (POSIX paths, no file-system
// access): normalising, joining, resolving and taking paths apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/base/result.h"

namespace shell {

// Collapses repeated separators, "." and ".." (".." above the root stays at
// the root; leading ".." of a relative path are kept). "" gives ".".
std::string normalize_path(std::string_view path);
// The parts joined with "/" and normalised; empty parts are skipped.
std::string join_paths(const std::vector<std::string>& parts);
// Resolves the parts right to left until one is absolute, then against `cwd`.
std::string resolve_paths(const std::vector<std::string>& parts, std::string_view cwd);
std::string path_dirname(std::string_view path);
// The extension without its dot; an error when the last component has none.
Result<std::string> path_extname(std::string_view path);
// The last component, less `ext` (with or without its dot) when it ends so.
std::string path_basename(std::string_view path, std::string_view ext = {});
bool path_is_absolute(std::string_view path);

}  // namespace shell
