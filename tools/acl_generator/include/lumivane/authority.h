// The application's command authority: the permission tables expanded at
// build time from config/permissions and config/capabilities/main.json.
#pragma once

#include "shell/acl/command_authority.h"

namespace lumivane {

// Views constant tables; cheap, never fails, callable from any thread.
shell::CommandAuthority make_command_authority();

}  // namespace lumivane
