// The application's native command handler: dispatch_command and the four
// commands it answers inline (exit_app, get_app_info, get_device_info,
// get_initial_deep_link). The other four run as tasks (src/game_detector).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/invocation.h"

namespace lumivane {

enum class NativeCommand {
  exit_app,
  get_app_info,
  get_app_icon,
  get_device_info,
  get_current_game,
  stop_game_detector,
  start_game_detector,
  get_initial_deep_link,
};

// Settled by the name's length and at most two byte comparisons; exact and
// case-sensitive. Allocates nothing.
std::optional<NativeCommand> match_command(std::string_view name);

// Takes the call when it names one of the eight commands (true); otherwise
// leaves the invocation untouched and returns false, and the shell answers.
bool dispatch_command(shell::CommandInvocation&& invocation);

// The answer of get_app_info: constants of the command.
struct AppInfo {
  std::string_view name = "Lumivane";
  std::string_view version = "1.0.3";
  std::string_view platform = "desktop";
};

// The answer of get_device_info.
struct DeviceInfo {
  std::string_view os = "linux";
  std::string_view arch = "x86_64";
  std::string_view family = "unix";
  std::string hostname;
};

std::string app_info_json(const AppInfo& info = {});
std::string device_info_json(const DeviceInfo& info);
// `computer_name`: the value of COMPUTERNAME, or nullptr when it is not set.
DeviceInfo read_device_info(const char* computer_name);
// A link as its JSON answer: a JSON string, or null.
std::string deep_link_json(const std::optional<std::string>& link);

}  // namespace lumivane
