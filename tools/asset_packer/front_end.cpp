#include "front_end.h"

#include <algorithm>
#include <system_error>

namespace asset_packer {

bool is_valid_asset_path(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '/';
  });
}

shell::Result<std::vector<SourceFile>> collect_front_end(const std::vector<std::filesystem::path>& folders) {
  namespace fs = std::filesystem;
  std::vector<SourceFile> files;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      return shell::Error{"front-end folder does not exist: " + folder.string()};
    }
    fs::recursive_directory_iterator it(folder, ec);
    if (ec) return shell::Error{"cannot read " + folder.string() + ": " + ec.message()};
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return shell::Error{"cannot read " + folder.string() + ": " + ec.message()};
      if (!it->is_regular_file(ec)) continue;
      const std::string relative = it->path().lexically_relative(folder).generic_string();
      std::string path = "/" + relative;
      if (!is_valid_asset_path(relative)) {
        return shell::Error{"file name with a character outside A-Z a-z 0-9 - _ . /: " + it->path().string()};
      }
      files.push_back({std::move(path), it->path()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  const auto duplicate = std::adjacent_find(
      files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path == b.path; });
  if (duplicate != files.end()) {
    return shell::Error{"two files give the asset path " + duplicate->path + ": " + duplicate->source.string() +
                        " and " + std::next(duplicate)->source.string()};
  }
  const bool has_start_page = std::any_of(files.begin(), files.end(),
                                          [](const SourceFile& f) { return f.path == "/index.html"; });
  if (!has_start_page) {
    std::string names;
    for (const fs::path& folder : folders) names += (names.empty() ? "" : ", ") + folder.string();
    return shell::Error{"front end has no index.html: " + names};
  }
  return files;
}

}  // namespace asset_packer
