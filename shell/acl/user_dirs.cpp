/*
 * Resolves the user's home and XDG base folders through an injected environment lookup and
 * password-database lookup, so tests can supply both; user_base_dirs wires them to getenv and
 * getpwuid_r. The home is settled first, as every default folder is built under it.
 */
#include "shell/acl/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace shell {
namespace {

bool absolute(const std::optional<std::string>& path) { return path && path->starts_with('/'); }

// Keeps a root home from doubling the slash: "/" with "/.config" gives "/.config", not
// "//.config".
std::string under(const std::string& home, const char* rest) {
  return home == "/" ? std::string(rest) : home + rest;
}

std::optional<std::string> home_from_password_database() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 when it has no suggestion; 1024 bytes is then the starting size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer was too small, so it doubles and retries; once it reaches 1 MiB the
    // ERANGE falls through to the nullopt below.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
  }
}

}  // namespace

Result<BaseDirs> base_dirs_from(const EnvironmentLookup& environment,
                                const std::function<std::optional<std::string>()>& password_home) {
  std::optional<std::string> home = environment("HOME");
  if (!absolute(home)) home = password_home();
  if (!absolute(home)) {
    return Error{"the user's home folder is unknown: $HOME is not an absolute path and the password database "
                 "has no absolute home for user " + std::to_string(::getuid())};
  }
  auto xdg = [&](const char* name, const char* fallback) {
    std::optional<std::string> value = environment(name);
    return absolute(value) ? *value : under(*home, fallback);
  };
  BaseDirs dirs;
  dirs.home = *home;
  dirs.config_home = xdg("XDG_CONFIG_HOME", "/.config");
  dirs.data_home = xdg("XDG_DATA_HOME", "/.local/share");
  dirs.cache_home = xdg("XDG_CACHE_HOME", "/.cache");
  dirs.bin_home = xdg("XDG_BIN_HOME", "/.local/bin");
  std::optional<std::string> runtime = environment("XDG_RUNTIME_DIR");
  // Without an absolute runtime folder the cache folder stands in, so this field is never left
  // empty.
  dirs.runtime_dir = absolute(runtime) ? *runtime : dirs.cache_home;
  return dirs;
}

Result<BaseDirs> user_base_dirs() {
  return base_dirs_from(
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
      },
      home_from_password_database);
}

}  // namespace shell
