// The command tables of the shell's six service modules, one file each; the
// plugins of service_plugins.h register them with the bridge when they start.
#pragma once

#include "shell/app/app.h"
#include "shell/modules/module_registry.h"

namespace shell {

class DeepLinkPlugin;

CommandMap dialog_commands(App& app);
CommandMap clipboard_commands(App& app);
CommandMap shell_commands(App& app);
CommandMap notification_commands(App& app);
Result<CommandMap> fs_commands(App& app);
CommandMap deep_link_commands(const DeepLinkPlugin& plugin);

}  // namespace shell
