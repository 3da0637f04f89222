// The application's own folders behind the file-system scope variables
// $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE and $APPLOG.
//
// Each is the user's base folder (XDG) joined with the application
// identifier; the log folder has "logs" appended. The joining is pure so it
// can be tested with any base folders; user_base_dirs() (user_dirs.h) reads
// the real ones.
#pragma once

#include <string>
#include <string_view>

#include "shell/acl/user_dirs.h"

namespace shell {

struct ScopeDirs {
  std::string config;      // $APPCONFIG
  std::string data;        // $APPDATA
  std::string local_data;  // $APPLOCALDATA
  std::string cache;       // $APPCACHE
  std::string log;         // $APPLOG
};

// Linux has no separate roaming folder: data and local data coincide.
[[nodiscard]] ScopeDirs app_scope_dirs(std::string_view identifier, const BaseDirs& base);

// The one folder for everything the web engine keeps, its cache included:
// "storage" in the local data folder, which the fs module's deny entry
// "$APPLOCALDATA/storage/**" covers as a whole. Its other deny entries name
// single files and folders of the engine's own layout, but the engine writes
// more than they name (device-id salts, for one) and may add more in any
// version; inside this folder none of it is ever readable by a page.
[[nodiscard]] std::string web_engine_dir(const ScopeDirs& dirs);

}  // namespace shell
