#include "shell/acl/open_no_links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "shell/acl/canonical_path.h"

namespace shell {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// After an open with O_DIRECTORY failed with ENOTDIR: a link there, or a
// folder there now (so something else stood in its place a moment ago), is
// reported as the link it is or was.
int not_a_folder_error(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return ENOTDIR;
  return S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode) ? ELOOP : ENOTDIR;
}

// Opens `name` in `folder` with `flags`, not following it if it is a link.
Opened open_at(int folder, const std::string& name, int flags, mode_t mode = 0) {
  const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) return {UniqueFd(fd), 0};
  const int error = errno;
  // O_DIRECTORY reports a link as "not a folder"; say what it is.
  if (error == ENOTDIR && (flags & O_DIRECTORY)) return {{}, not_a_folder_error(folder, name)};
  return {{}, error};
}

// Opens the folders `parts` one below the other from the root, each relative
// to the one before; with `make_mode`, a missing one is made first.
Opened open_folders(const std::vector<std::string_view>& parts, std::optional<mode_t> make_mode) {
  Opened folder{UniqueFd(::open("/", kFolderFlags)), 0};
  if (!folder.fd) return {{}, errno};
  for (const std::string_view view : parts) {
    const std::string part(view);
    Opened next = open_at(folder.fd.get(), part, kFolderFlags);
    if (!next.fd && next.error == ENOENT && make_mode) {
      // Someone else may make it in between; either way it is there now.
      if (::mkdirat(folder.fd.get(), part.c_str(), *make_mode) != 0 && errno != EEXIST) return {{}, errno};
      next = open_at(folder.fd.get(), part, kFolderFlags);
    }
    if (!next.fd) return next;
    folder = std::move(next);
  }
  return folder;
}

struct Walk {
  Opened parent;     // the folder that holds the last component
  std::string last;  // empty for the root itself
};

// Opens every folder of `path` but its last component.
Walk walk_to_parent(std::string_view path) {
  if (path.empty() || path.front() != '/') return {{{}, EINVAL}, {}};
  std::vector<std::string_view> parts = path_components(path);
  if (parts.empty()) return {open_folders(parts, std::nullopt), {}};
  std::string last(parts.back());
  parts.pop_back();
  return {open_folders(parts, std::nullopt), std::move(last)};
}

// One call where the kernel has it (Linux 5.6): the whole path resolved with
// no link followed. Nothing when the call itself is unavailable here (an older
// kernel, or a filter that refuses it), so the caller walks instead.
std::optional<Opened> open_in_one_call(std::string_view path, int flags, mode_t mode) {
  const std::string text(path);
  // Without O_NOFOLLOW, O_PATH fails on a final link instead of opening it.
  open_how how{};
  how.flags = static_cast<__u64>((flags & ~O_NOFOLLOW) | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, text.c_str(), &how, sizeof how);
  if (fd >= 0) return Opened{UniqueFd(static_cast<int>(fd)), 0};
  const int error = errno;
  if (error == ENOSYS || error == EPERM || error == E2BIG) return std::nullopt;
  return Opened{{}, error};
}

}  // namespace

Opened open_by_walking(std::string_view path, int flags, mode_t mode) {
  Walk walk = walk_to_parent(path);
  if (!walk.parent.fd) return std::move(walk.parent);
  if (walk.last.empty()) {
    const int fd = ::open("/", flags | O_CLOEXEC, mode);
    return {UniqueFd(fd), fd >= 0 ? 0 : errno};
  }
  Opened opened = open_at(walk.parent.fd.get(), walk.last, flags, mode);
  if (!opened.fd) return opened;
  // O_PATH with O_NOFOLLOW opens a link itself instead of failing.
  struct stat info {};
  if ((flags & O_PATH) && ::fstat(opened.fd.get(), &info) == 0 && S_ISLNK(info.st_mode)) return {{}, ELOOP};
  return opened;
}

Opened open_no_links(std::string_view path, int flags, mode_t mode) {
  if (path.empty() || path.front() != '/') return {{}, EINVAL};
  if (std::optional<Opened> opened = open_in_one_call(path, flags, mode)) return std::move(*opened);
  return open_by_walking(path, flags, mode);
}

int make_dir_no_links(std::string_view path, mode_t mode, bool parents) {
  if (!parents) {
    Walk walk = walk_to_parent(path);
    if (!walk.parent.fd) return walk.parent.error;
    if (walk.last.empty()) return EEXIST;
    return ::mkdirat(walk.parent.fd.get(), walk.last.c_str(), mode) == 0 ? 0 : errno;
  }
  if (path.empty() || path.front() != '/') return EINVAL;
  return open_folders(path_components(path), mode).error;
}

}  // namespace shell
