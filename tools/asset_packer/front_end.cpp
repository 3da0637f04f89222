/*
 * Walks one or more front-end folders depth first and turns every regular file found into a
 * SourceFile holding its slash-separated asset path and its location on disk. collect_front_end
 * hands each top folder to a single FrontEndWalk, whose folder and entry methods call each other
 * recursively. Those two methods share open_folders_, a stack of the device and inode pairs of the
 * folders being walked, which is how link loops are caught. The first error ends the walk. The
 * merged list is then sorted by path and checked for duplicate paths and for "/index.html".
 */
#include "front_end.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace asset_packer {

// Checks byte by byte, so an empty path passes, and any byte outside ASCII (for example each byte
// of a UTF-8 sequence) falls outside every range and fails.
bool is_valid_asset_path(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '/';
  });
}

namespace {

namespace fs = std::filesystem;

// Device plus inode identifies a folder itself, so the same folder reached by a link or by another
// name compares equal.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

shell::Error cannot_read(const fs::path& entry, int error) {
  return shell::Error{"cannot read " + entry.string() + ": " + std::strerror(error)};
}

// Every entry ends up packed or reported: a front end that silently loses a
// file would only show up as a broken page at run time.
class FrontEndWalk {
 public:
  std::vector<SourceFile> files;

  // An early error return leaves this folder pushed, but collect_front_end then drops the whole
  // walk, so the stack is never reused.
  shell::Status folder(const fs::path& on_disk, const std::string& asset_prefix) {
    struct stat info {};
    if (::stat(on_disk.c_str(), &info) != 0) return cannot_read(on_disk, errno);
    open_folders_.push_back({info.st_dev, info.st_ino});
    std::error_code ec;
    // ec is tested before the comparison with end because a failed construction or increment sets
    // ec and leaves the iterator equal to end; testing end first would treat an unreadable folder
    // as finished.
    for (fs::directory_iterator it(on_disk, ec), end;; it.increment(ec)) {
      if (ec) return shell::Error{"cannot read " + on_disk.string() + ": " + ec.message()};
      if (it == end) break;
      const fs::path entry = it->path();
      // The prefix grows by one component per level: the top folder has prefix "", its child "js"
      // gets "/js", and "app.js" inside it gets "/js/app.js".
      shell::Status added = this->entry(entry, asset_prefix + "/" + entry.filename().string());
      if (!added) return added;
    }
    open_folders_.pop_back();
    return shell::ok_status();
  }

 private:
  // lstat runs first only to spot a link; stat then overwrites info with the target's details, so
  // everything below classifies the target while asset_path keeps the link's own name.
  shell::Status entry(const fs::path& entry, const std::string& asset_path) {
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return cannot_read(entry, errno);
    // A link is followed and packed under its own path.
    if (S_ISLNK(info.st_mode) && ::stat(entry.c_str(), &info) != 0) {
      // ENOENT after lstat succeeded means the link exists but its target does not; a failing
      // read_symlink is ignored and leaves the target text empty.
      if (errno == ENOENT) {
        std::error_code ec;
        return shell::Error{"dangling link: " + entry.string() + " -> " + fs::read_symlink(entry, ec).string()};
      }
      if (errno == ELOOP) return shell::Error{"link loop: " + entry.string()};
      return cannot_read(entry, errno);
    }
    if (S_ISDIR(info.st_mode)) {
      // Only ancestors still on the stack count, so a link to a folder that is already finished is
      // walked again, and its files appear under both paths.
      if (std::find(open_folders_.begin(), open_folders_.end(), FolderId{info.st_dev, info.st_ino}) !=
          open_folders_.end())
        return shell::Error{"link loop: " + entry.string() + " leads back to a folder that contains it"};
      return folder(entry, asset_path);
    }
    // Sockets, FIFOs and device files end here.
    if (!S_ISREG(info.st_mode)) return shell::Error{"neither a file nor a folder: " + entry.string()};
    if (!is_valid_asset_path(asset_path)) {
      return shell::Error{"file name with a character outside A-Z a-z 0-9 - _ . /: " + entry.string()};
    }
    // The file is opened and closed at once only to prove now that it is readable; read_inputs
    // reads the content later.
    int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_read(entry, errno);
    ::close(fd);
    files.push_back({asset_path, entry});
    return shell::ok_status();
  }

  // The folders being walked, outermost first: a link to one of them would
  // make the walk endless.
  std::vector<FolderId> open_folders_;
};

}  // namespace

// Each folder is walked with an empty prefix, so the folders merge into one tree and the same
// relative file in two folders becomes a duplicate.
shell::Result<std::vector<SourceFile>> collect_front_end(const std::vector<std::filesystem::path>& folders) {
  FrontEndWalk walk;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    // ec is not inspected, so a folder that cannot be examined is reported as missing.
    if (!fs::is_directory(folder, ec)) {
      return shell::Error{"front-end folder does not exist: " + folder.string()};
    }
    shell::Status walked = walk.folder(folder, "");
    if (!walked) return shell::Error{walked.error()};
  }
  std::vector<SourceFile>& files = walk.files;
  // Sorting by std::string comparison gives byte order regardless of directory iteration order,
  // and it places equal paths side by side for adjacent_find.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  const auto duplicate = std::adjacent_find(
      files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path == b.path; });
  if (duplicate != files.end()) {
    return shell::Error{"two files give the asset path " + duplicate->path + ": " + duplicate->source.string() +
                        " and " + std::next(duplicate)->source.string()};
  }
  // Only an index.html directly inside a top folder maps to "/index.html".
  const bool has_start_page = std::any_of(files.begin(), files.end(),
                                          [](const SourceFile& f) { return f.path == "/index.html"; });
  if (!has_start_page) {
    std::string names;
    for (const fs::path& folder : folders) names += (names.empty() ? "" : ", ") + folder.string();
    return shell::Error{"front end has no index.html: " + names};
  }
  return std::move(files);
}

}  // namespace asset_packer
