// A module's commands as a name → function table, and its registration with
// the bridge, which routes "plugin:<module>|<name>" calls (already admitted
// by the permission tables) to it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/app/app.h"
#include "shell/bridge/router.h"

namespace shell {

// Runs one call and answers it through its reply (now or later: it may move
// the invocation's reply away to answer when the work is done).
using ModuleCommand = std::function<void(CommandInvocation& invocation)>;
using CommandMap = std::map<std::string, ModuleCommand, std::less<>>;

// A handler that takes exactly the names of `commands` and leaves any other
// name untouched, so the router answers it as not found.
ModuleHandler module_handler(CommandMap commands);

// Adds the handler of `module` to the bridge's table; an error when the
// bridge has not started (it starts first, as a core plugin).
Status register_module(App& app, std::string module, ModuleHandler handler);

}  // namespace shell
