// The canonical form of a path that a file-system command receives, judged
// by the scope and then used in place of the page's text.
//
// The path must be absolute and free of NUL bytes. "." and ".." and repeated
// slashes are resolved, and every symbolic link met in the part that exists
// is followed (as the kernel would, links inside links included), so neither
// ".." nor a link can lead the judged path somewhere the real one does not go.
// Components that do not exist yet are taken as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/base/result.h"

namespace shell {

[[nodiscard]] Result<std::string> canonical_path(std::string_view path);

// The non-empty components of `path` between its slashes, in order; they
// view `path`.
[[nodiscard]] std::vector<std::string_view> path_components(std::string_view path);

}  // namespace shell
