/*
 * Builds the application's scope folders by joining each user base folder with the identifier; the
 * log and web-engine folders are further names joined onto the local data folder.
 */
#include "shell/acl/scope_dirs.h"

namespace shell {
namespace {

std::string join(std::string_view base, std::string_view name) {
  std::string out(base);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out != "/") out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace

ScopeDirs app_scope_dirs(std::string_view identifier, const BaseDirs& base) {
  ScopeDirs dirs;
  dirs.config = join(base.config_home, identifier);
  dirs.data = join(base.data_home, identifier);
  dirs.local_data = dirs.data;
  dirs.cache = join(base.cache_home, identifier);
  dirs.log = join(dirs.local_data, "logs");
  return dirs;
}

std::string web_engine_dir(const ScopeDirs& dirs) { return join(dirs.local_data, "storage"); }

}  // namespace shell
