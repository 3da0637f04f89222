// The shell's own start script (defines shellInternals in every top-level
// page before the bridge scripts run). Embedded at build time from
// bridge/00-shell-internals.js.
#pragma once

#include <string_view>

namespace shell {

std::string_view shell_internals_script();

}  // namespace shell
