// Uncaught exceptions end the process with the standard fatal report (thread
// name, place, message) instead of the C++ run time's bare one-liner.
#pragma once

namespace shell {

// Installs the handler for the whole process. Call it first thing in main,
// before any thread exists.
void install_terminate_handler();

}  // namespace shell
