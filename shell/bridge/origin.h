// Where a calling page comes from, judged from its web view's current address:
// local only for pages the shell serves itself (app://localhost), remote for
// anything else, including other hosts on the same scheme.
#pragma once

#include <string_view>

#include "shell/acl/command_authority.h"

namespace shell {

Origin origin_of(std::string_view uri);

}  // namespace shell
