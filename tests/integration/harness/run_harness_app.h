// The last step of every harness program's main: build the application from
// its builder and context and run it. A build error is reported on standard
// error ("build failed: " and the text) and ends the process with status 2,
// apart from the status 1 of failed checks.
#pragma once

#include "shell/app/app.h"
#include "shell/context/app_context.h"

namespace harness {

[[noreturn]] void run_harness_app(shell::AppBuilder&& builder, shell::AppContext&& context);

}  // namespace harness
