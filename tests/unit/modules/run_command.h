// Runs one module command outside any web view and returns its answer as the
// page would get it.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "shell/modules/module_registry.h"

namespace modules_test {

inline shell::CommandAnswer run(const shell::CommandMap& commands, const std::string& module, const std::string& name,
                                const char* args = "{}") {
  struct Target {
    shell::CommandAnswer answer;
    bool done = false;
  };
  auto target = std::make_shared<Target>();
  shell::CommandInvocation call;
  call.command = "plugin:" + module + "|" + name;
  call.arguments = nlohmann::ordered_json::parse(args);
  call.reply = shell::ReplyChannel(target, [](void* t, shell::CommandAnswer a) {
    auto* into = static_cast<Target*>(t);
    into->answer = std::move(a);
    into->done = true;
  });
  commands.at(name)(call);
  // Answers made off the loop arrive through it.
  while (!target->done) g_main_context_iteration(nullptr, TRUE);
  return target->answer;
}

}  // namespace modules_test
