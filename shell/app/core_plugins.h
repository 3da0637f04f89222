// The shell's own core plugins, started before the product's plugins.
#pragma once

#include <memory>
#include <vector>

#include "shell/app/app.h"

namespace shell {

// In start order. Core areas (bridge, core modules) add theirs in core_plugins.cpp.
std::vector<std::unique_ptr<Plugin>> make_core_plugins();

}  // namespace shell
