// Routing of one decoded call to whoever handles it, in a fixed order:
// "plugin:<module>|<name>" goes through the command authority and then to the
// module; any other name is the application's own command, admitted without a
// lookup for a page the shell serves itself and refused for any other page.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/acl/command_authority.h"
#include "shell/bridge/invocation.h"

namespace shell {

// A module's handler for "plugin:<module>|<name>", given <name>. Same contract
// as CommandHandler.
using ModuleHandler = std::function<bool(std::string_view name, CommandInvocation&&)>;

class ModuleTable {
 public:
  void add(std::string module, ModuleHandler handler);
  [[nodiscard]] const ModuleHandler* find(std::string_view module) const;

 private:
  std::map<std::string, ModuleHandler, std::less<>> modules_;
};

struct Router {
  const CommandAuthority* authority = nullptr;  // none: every plugin command is refused
  CommandHandler handler = nullptr;             // none: every application command is not found
  const ModuleTable* modules = nullptr;
};

inline constexpr std::string_view kPluginPrefix = "plugin:";

// Whether `command` may be called from `site`: nothing when it may, otherwise
// the refusal's text. Needs nothing of the call's arguments.
[[nodiscard]] std::optional<std::string> judge_call(const Router& router, std::string_view command,
                                                    const CallSite& site);

// Answers a call that judge_call has admitted (here, or through whoever takes it).
void route_admitted(const Router& router, CommandInvocation&& invocation);

// Judges the call from `site`, then answers it.
void route_invocation(const Router& router, CommandInvocation&& invocation, const CallSite& site);

}  // namespace shell
