// The user's base folders by the XDG Base Directory rules, from the
// environment. Every part of the shell that derives a folder from them (the
// file-system scope, the web engine's data, the path module) asks here, so
// they all agree; GLib's own getters are not used, as GLib takes a relative
// or empty value from the environment as it stands.
//
// A value that is empty or not absolute is invalid and ignored: the
// folder's default under the home folder is used instead. The home folder is
// $HOME when that is absolute, else the user's entry in the password
// database; with neither there is no folder to offer, and that is an error.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/base/result.h"

namespace shell {

struct BaseDirs {
  std::string config_home;    // $XDG_CONFIG_HOME or ~/.config
  std::string data_home;      // $XDG_DATA_HOME or ~/.local/share
  std::string cache_home;     // $XDG_CACHE_HOME or ~/.cache
  std::string home{};         // $HOME or the password database's home
  std::string runtime_dir{};  // $XDG_RUNTIME_DIR, or the cache folder as GLib has it
  std::string bin_home{};     // $XDG_BIN_HOME or ~/.local/bin
};

// A variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The folders from `environment`, with `password_home` (the current user's
// home in the password database, if any) as the last resort for the home.
[[nodiscard]] Result<BaseDirs> base_dirs_from(const EnvironmentLookup& environment,
                                             const std::function<std::optional<std::string>()>& password_home);

// The current process's folders.
[[nodiscard]] Result<BaseDirs> user_base_dirs();

}  // namespace shell
