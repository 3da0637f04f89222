// The application's compiled-in configuration: identity, windows, the origin
// of the front end, the script bridge, security and service-module settings.
//
// It is filled once, from constants, when the application context is made,
// and read-only afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/context/window_config.h"

namespace shell {

// How the program is packaged for each system. The running program never
// reads it; packaging steps do.
struct DiskImagePoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const DiskImagePoint&, const DiskImagePoint&) = default;
};

struct PackagingSettings {
  std::vector<std::string> icons;  // in order
  std::string rpm_release;
  std::uint32_t rpm_epoch = 0;
  std::string macos_minimum_system_version;
  std::uint32_t dmg_window_width = 0;
  std::uint32_t dmg_window_height = 0;
  DiskImagePoint dmg_app_position;
  DiskImagePoint dmg_applications_folder_position;
  std::string ios_minimum_system_version;
  std::uint32_t android_min_sdk_version = 0;
};

struct AppConfig {
  std::string app_name;
  std::string version;
  std::string identifier;  // reverse-domain form
  std::vector<WindowConfig> windows;
  std::string frontend_dir;  // the folder packed into the asset store
  bool global_bridge = false;
  std::optional<std::string> content_security_policy;
  bool freeze_object_prototype = false;
  bool gtk_app_id = false;
  // Settings handed to each service module by name (an object; keys in order).
  nlohmann::ordered_json plugins = nlohmann::ordered_json::object();
  PackagingSettings packaging;
};

}  // namespace shell
