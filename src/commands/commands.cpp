/*
 * Routes native command invocations by name. match_command maps the name to a NativeCommand.
 * dispatch_command answers exit_app, get_app_info, get_device_info and get_initial_deep_link
 * inline with compact JSON, and hands every other matched command to a CommandTask spawned on the
 * async run time. CommandTask owns the invocation and passes it to the game-detector command
 * functions. When the run time cancels it, it answers with an error instead. The JSON helpers use
 * ordered_json, so members appear in the order they are assigned.
 */
#include "src/commands/commands.h"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "shell/app/app.h"
#include "shell/runtime/runtime.h"
#include "src/app/initial_deep_link.h"
#include "src/game_detector/commands.h"

namespace lumivane {
namespace {

using Json = nlohmann::ordered_json;

// Resolves the invocation's reply with JSON text that is already encoded.
void answer(shell::CommandInvocation& invocation, std::string json) {
  shell::resolve_command(invocation.reply, std::move(json));
}

// One of the four task commands, owning its whole invocation. Cancelled by a
// shutting-down run time, it still answers, with the run time's text.
class CommandTask final : public shell::TaskBody {
 public:
  CommandTask(NativeCommand command, shell::CommandInvocation&& invocation)
      : command_(command), invocation_(std::move(invocation)) {}

  // Each case moves the invocation out, handing its reply channel to the function that answers it.
  // get_app_icon also receives the process's async run time for its blocking work.
  void run(shell::TaskId) override {
    switch (command_) {
      case NativeCommand::get_current_game: return get_current_game(std::move(invocation_));
      case NativeCommand::start_game_detector: return start_game_detector(std::move(invocation_));
      case NativeCommand::stop_game_detector: return stop_game_detector(std::move(invocation_));
      case NativeCommand::get_app_icon: return get_app_icon(shell::async_runtime(), std::move(invocation_));
      default: return;
    }
  }
  // The run time's reason goes back as an error, so a cancelled call still gets an answer.
  void cancel(shell::TaskId, std::string reason) override {
    shell::resolve_command(invocation_.reply, shell::Error{std::move(reason)});
  }

 private:
  NativeCommand command_;
  shell::CommandInvocation invocation_;
};

}  // namespace

std::optional<NativeCommand> match_command(std::string_view name) {
  // The switch tests the length first, so only names of a listed length reach a string comparison.
  // "get_app_info" and "get_app_icon" both have length 12, and the full comparison tells them
  // apart.
  switch (name.size()) {
    case 8:
      if (name == "exit_app") return NativeCommand::exit_app;
      break;
    case 12:
      if (name == "get_app_info") return NativeCommand::get_app_info;
      if (name == "get_app_icon") return NativeCommand::get_app_icon;
      break;
    case 15:
      if (name == "get_device_info") return NativeCommand::get_device_info;
      break;
    case 16:
      if (name == "get_current_game") return NativeCommand::get_current_game;
      break;
    case 18:
      if (name == "stop_game_detector") return NativeCommand::stop_game_detector;
      break;
    case 19:
      if (name == "start_game_detector") return NativeCommand::start_game_detector;
      break;
    case 21:
      if (name == "get_initial_deep_link") return NativeCommand::get_initial_deep_link;
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::string app_info_json(const AppInfo& info) {
  // The answer reads {"name":…,"version":…,"platform":…} in this order.
  Json object;
  object["name"] = info.name;
  object["version"] = info.version;
  object["platform"] = info.platform;
  return shell::compact_json(object);
}

std::string device_info_json(const DeviceInfo& info) {
  Json object;
  object["os"] = info.os;
  object["arch"] = info.arch;
  object["family"] = info.family;
  object["hostname"] = info.hostname;
  return shell::compact_json(object);
}

DeviceInfo read_device_info(const char* computer_name) {
  DeviceInfo info;
  // The hostname falls back to "unknown" when COMPUTERNAME is unset or not valid UTF-8, so the
  // JSON answer only holds valid text.
  info.hostname = (computer_name && g_utf8_validate(computer_name, -1, nullptr)) ? computer_name : "unknown";
  return info;
}

std::string deep_link_json(const std::optional<std::string>& link) {
  return link ? shell::compact_json(Json(*link)) : std::string("null");
}

bool dispatch_command(shell::CommandInvocation&& invocation) {
  std::optional<NativeCommand> command = match_command(invocation.command);
  // An unknown name returns before the invocation is moved, so the caller still owns it and
  // answers it.
  if (!command) return false;

  switch (*command) {
    case NativeCommand::exit_app:
      // The exit is requested first; the loop ends the process after this answer.
      if (invocation.webview.app) shell::request_exit(*invocation.webview.app, 0);
      answer(invocation, "null");
      return true;
    case NativeCommand::get_app_info:
      answer(invocation, app_info_json());
      return true;
    case NativeCommand::get_device_info:
      // Read anew on every call: nothing is cached.
      answer(invocation, device_info_json(read_device_info(std::getenv("COMPUTERNAME"))));
      return true;
    case NativeCommand::get_initial_deep_link: {
      // The lock object is a temporary, so the lock is released before the answer is written.
      // take() empties the slot, so any later call answers null.
      std::optional<std::string> link = lock_initial_deep_link().take();
      answer(invocation, deep_link_json(link));
      return true;
    }
    default:
      // This branch covers the four task commands. The invocation is moved into the task and must
      // not be used after this point.
      shell::spawn_async(std::make_unique<CommandTask>(*command, std::move(invocation)));
      return true;
  }
}

}  // namespace lumivane
