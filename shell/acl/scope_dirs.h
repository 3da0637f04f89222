// The application's own folders behind the file-system scope variables
// $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE and $APPLOG.
//
// Each is the user's base folder (XDG) joined with the application
// identifier; the log folder has "logs" appended. The joining is pure so it
// can be tested with any base folders; user_base_dirs() reads the real ones.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The user's XDG base folders, absolute.
struct BaseDirs {
  std::string config_home;  // $XDG_CONFIG_HOME or ~/.config
  std::string data_home;    // $XDG_DATA_HOME or ~/.local/share
  std::string cache_home;   // $XDG_CACHE_HOME or ~/.cache
};

struct ScopeDirs {
  std::string config;      // $APPCONFIG
  std::string data;        // $APPDATA
  std::string local_data;  // $APPLOCALDATA
  std::string cache;       // $APPCACHE
  std::string log;         // $APPLOG
};

// Linux has no separate roaming folder: data and local data coincide.
[[nodiscard]] ScopeDirs app_scope_dirs(std::string_view identifier, const BaseDirs& base);

// The current user's base folders as GLib reports them, so the shell's other
// users of these folders (the web engine's data manager) agree with the scope.
[[nodiscard]] BaseDirs user_base_dirs();

}  // namespace shell
