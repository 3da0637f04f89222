// Opening a path exactly as the file-system scope judged it.
//
// The scope judges a path's canonical form, which holds no symbolic link.
// Opening that path by name would follow any link put in its place after the
// judgement (a folder swapped for a link to /etc, say), so these functions
// resolve it with no link followed: in one openat2 call with
// RESOLVE_NO_SYMLINKS where the kernel offers it, else walking from the root
// one component at a time, each opened relative to the folder before with
// O_NOFOLLOW. What they reach is what was judged, and a link met on the way
// fails with ELOOP.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "shell/base/unique_fd.h"

namespace shell {

struct Opened {
  UniqueFd fd;
  int error = 0;  // errno when `fd` is empty; ELOOP for a link met on the way
};

// Opens the absolute `path` with `flags` (O_CLOEXEC added), following no link.
[[nodiscard]] Opened open_no_links(std::string_view path, int flags, mode_t mode = 0);

// The walk alone, which open_no_links falls back to where openat2 is missing.
[[nodiscard]] Opened open_by_walking(std::string_view path, int flags, mode_t mode = 0);

// Makes the folder `path`, with `parents` every missing folder on the way too
// (then a folder already there is no error). 0 or errno, ELOOP as above.
[[nodiscard]] int make_dir_no_links(std::string_view path, mode_t mode, bool parents);

}  // namespace shell
