// Where a calling document comes from, judged from that document's own
// address (as its relay read it, never the web view's current one): local
// only for pages the shell serves itself (app://localhost), remote for
// anything else, including other hosts on the same scheme.
#pragma once

#include <string_view>

#include "shell/acl/command_authority.h"

namespace shell {

Origin origin_of(std::string_view uri);

}  // namespace shell
