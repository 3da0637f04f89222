// Collecting the files of a front-end folder as asset entries.
//
// The walk is deterministic (entries sorted by path bytes) and refuses what
// the asset store cannot serve: a path with a character outside ASCII
// letters, digits, "-", "_", "." and "/", two files with the same path, or a
// front end without "/index.html". Nothing is left out silently: an entry that
// cannot be read, a dangling link, a link loop or an entry that is neither a
// file nor a folder fails the walk, naming it. A link to a file or folder is
// followed, and what it leads to is packed under the link's own path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/base/result.h"

namespace asset_packer {

struct SourceFile {
  std::string path;              // "/js/app.js"
  std::filesystem::path source;  // where it lies on disk
};

// Every file under the given folders, through links; several folders are
// merged as one tree.
shell::Result<std::vector<SourceFile>> collect_front_end(const std::vector<std::filesystem::path>& folders);

bool is_valid_asset_path(std::string_view path);

}  // namespace asset_packer
