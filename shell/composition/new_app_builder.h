// The shell composed: the top layer of shell/, the only one that knows every
// core plugin. Products and the programs that assemble the shell start from
// this builder.
#pragma once

#include "shell/app/app.h"

namespace shell {

// A builder with the shell's defaults and nothing of the product's: the core
// plugins (the bridge, then the core modules) and the per-process invoke key,
// drawn from the OS random source (a failure there is fatal).
AppBuilder new_app_builder();

}  // namespace shell
