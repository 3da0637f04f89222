/*
 * Wraps a module's command table in a router handler and adds that handler to the bridge's module
 * table. Every copy of the handler shares one immutable table.
 */
#include "shell/modules/module_registry.h"

#include <memory>
#include <utility>

#include "shell/bridge/bridge_plugin.h"

namespace shell {

ModuleHandler module_handler(CommandMap commands) {
  auto table = std::make_shared<const CommandMap>(std::move(commands));
  return [table](std::string_view name, CommandInvocation&& invocation) {
    auto it = table->find(name);
    if (it == table->end()) return false;
    // The invocation is moved only after a name matches, so an unmatched call comes back to the
    // router untouched.
    CommandInvocation call = std::move(invocation);
    it->second(call);
    return true;
  };
}

Status register_module(App& app, std::string module, ModuleHandler handler) {
  ModuleTable* table = bridge_modules(app);
  if (!table) return Error{"module \"" + module + "\" needs the bridge, which has not started"};
  table->add(std::move(module), std::move(handler));
  return ok_status();
}

}  // namespace shell
