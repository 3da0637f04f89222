// The product's native command handler. The set-up hook and the
// window-event hook live with the tray (src/tray/tray.h).
#pragma once

#include "shell/app/app.h"

namespace lumivane {

// Answers the native commands; false for a name it does not know.
bool dispatch_command(shell::CommandInvocation&& invocation);

}  // namespace lumivane
