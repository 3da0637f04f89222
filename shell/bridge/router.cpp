#include "shell/bridge/router.h"

#include <utility>

namespace shell {

void ModuleTable::add(std::string module, ModuleHandler handler) {
  modules_.insert_or_assign(std::move(module), std::move(handler));
}

const ModuleHandler* ModuleTable::find(std::string_view module) const {
  auto it = modules_.find(module);
  return it == modules_.end() ? nullptr : &it->second;
}

namespace {

void refuse(CommandInvocation& invocation, std::string text) {
  resolve_command(invocation.reply, Error{std::move(text)});
}

}  // namespace

std::optional<std::string> judge_call(const Router& router, std::string_view command, const CallSite& site) {
  if (command.starts_with(kPluginPrefix)) {
    // The shell's own modules can reach files, processes and windows: only the
    // permission tables decide who may call them.
    if (!router.authority || !router.authority->admits(command, site)) return acl_refusal(command);
    return std::nullopt;
  }
  // The application's own commands have no permission entries; they are only
  // for the pages the shell serves itself, never for a page from elsewhere.
  if (site.origin != Origin::local) return acl_refusal(command);
  return std::nullopt;
}

void route_admitted(const Router& router, CommandInvocation&& invocation) {
  std::string_view name = invocation.command;
  if (name.starts_with(kPluginPrefix)) {
    std::string_view rest = name.substr(kPluginPrefix.size());
    std::size_t bar = rest.find('|');
    const ModuleHandler* module =
        (bar == std::string_view::npos || !router.modules) ? nullptr : router.modules->find(rest.substr(0, bar));
    if (module) {
      // A copy: the handler may move the invocation, and with it the name.
      std::string command(rest.substr(bar + 1));
      if ((*module)(command, std::move(invocation))) return;
    }
    refuse(invocation, command_not_found(invocation.command));
    return;
  }
  if (router.handler && router.handler(std::move(invocation))) return;
  refuse(invocation, command_not_found(invocation.command));
}

void route_invocation(const Router& router, CommandInvocation&& invocation, const CallSite& site) {
  invocation.origin = site.origin;
  if (std::optional<std::string> refusal = judge_call(router, invocation.command, site)) {
    refuse(invocation, std::move(*refusal));
    return;
  }
  route_admitted(router, std::move(invocation));
}

}  // namespace shell
