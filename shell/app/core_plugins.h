// Where the shell's core plugins plug in. The bridge and the core modules are
// built on this layer, so it cannot name them: the layer above it
// (shell/composition) makes a builder that holds them, and products start
// from that one.
#pragma once

#include <memory>

#include "shell/app/app.h"

namespace shell {

// A builder with the shell's defaults except its core plugins. Draws the
// per-process invoke key from the OS random source; a failure there is fatal.
AppBuilder new_builder_without_core_plugins();

// Appends a core plugin. Core plugins start in the order they were added,
// before every plugin of register_plugin.
void register_core_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin);

}  // namespace shell
