/*
 * Maps a page's base-directory number to a folder path, drawing on the user's base folders, GLib's
 * special user folders, the running executable's folder, the temp folder and the application's own
 * folders for the given identifier. The user's base folders are loaded first for every number, so
 * a failure there fails every number, even those that never use them.
 */
#include "shell/modules/core/base_dirs.h"

#include <glib.h>

#include "shell/acl/scope_dirs.h"
#include "shell/base/gobject_ptr.h"

namespace shell {
namespace {

Result<std::string> special(GUserDirectory dir, std::string_view name) {
  const char* path = g_get_user_special_dir(dir);
  // GLib builds these on the environment's own values, which may be relative.
  if (!path || !g_path_is_absolute(path))
    return Error{"the " + std::string(name) + " folder is not set up for this user"};
  return std::string(path);
}

Result<std::string> resource_dir() {
  // /proc/self/exe links to the running binary, so its folder becomes the resource folder (number
  // 11).
  GUniquePtr<gchar> exe(g_file_read_link("/proc/self/exe", nullptr));
  if (!exe) return Error{"the program's folder is unknown"};
  GUniquePtr<gchar> dir(g_path_get_dirname(exe.get()));
  return std::string(dir.get());
}

}  // namespace

Result<std::string> base_directory(long long id, std::string_view identifier) {
  Result<BaseDirs> user = user_base_dirs();
  if (!user) return Error{user.error()};
  const BaseDirs& base = user.value();
  // Computed only when called, so just numbers 13 to 17 build the application folders.
  auto app = [&] { return app_scope_dirs(identifier, base); };
  switch (id) {
    case 1: return special(G_USER_DIRECTORY_MUSIC, "audio");
    case 2: return base.cache_home;
    case 3: return base.config_home;
    // LocalData (5) and Data (4) are the same folder here.
    case 4:
    case 5: return base.data_home;
    case 6: return special(G_USER_DIRECTORY_DOCUMENTS, "document");
    case 7: return special(G_USER_DIRECTORY_DOWNLOAD, "download");
    case 8: return special(G_USER_DIRECTORY_PICTURES, "picture");
    case 9: return special(G_USER_DIRECTORY_PUBLIC_SHARE, "public");
    case 10: return special(G_USER_DIRECTORY_VIDEOS, "video");
    case 11: return resource_dir();
    case 12: return std::string(g_get_tmp_dir());
    case 13: return app().config;
    case 14: return app().data;
    case 15: return app().local_data;
    case 16: return app().cache;
    case 17: return app().log;
    case 18: return special(G_USER_DIRECTORY_DESKTOP, "desktop");
    case 19: return base.bin_home;
    case 20: return base.data_home + "/fonts";
    case 21: return base.home;
    case 22: return base.runtime_dir;
    case 23: return special(G_USER_DIRECTORY_TEMPLATES, "template");
    default: return Error{"unknown base directory " + std::to_string(id)};
  }
}

}  // namespace shell
