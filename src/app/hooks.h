// The product's hooks into the shell: the set-up hook, the window-event hook
// and the native command handler.
#pragma once

#include "shell/app/app.h"

namespace lumivane {

// Runs once when the loop is ready and window "main" exists.
shell::Status setup_app(shell::App& app);

// Sees every event of every window.
void hide_on_close(shell::Window& window, shell::WindowEvent& event);

// Answers the native commands; false for a name it does not know.
bool dispatch_command(shell::CommandInvocation&& invocation);

}  // namespace lumivane
