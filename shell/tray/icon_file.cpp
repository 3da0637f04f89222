#include "shell/tray/icon_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <climits>
#include <utility>

#include "shell/base/gobject_ptr.h"

namespace shell {
namespace {

constexpr const char* folder_template = "tray-icon-XXXXXX";

// The user's runtime folder is private and emptied at logout, so not even a
// killed process leaves its icon behind there; the temporary folder is the
// fallback when the session names no usable one.
Result<std::string> make_private_folder() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && g_path_is_absolute(runtime)) {
    GUniquePtr<gchar> folder(g_build_filename(runtime, folder_template, nullptr));
    if (g_mkdtemp_full(folder.get(), 0700)) return std::string(folder.get());
  }
  GUniquePtr<GError> error;
  GUniquePtr<gchar> folder(g_dir_make_tmp(folder_template, out_ptr(error)));
  if (!folder) return Error{"cannot create a folder for the tray icon: " + error_message(error, "unknown error")};
  return std::string(folder.get());
}

}  // namespace

Result<IconFile> IconFile::write(const RgbaImage& image) {
  if (image.width() == 0 || image.height() == 0)
    return Error{"tray icon image is empty (" + std::to_string(image.width()) + "x" +
                 std::to_string(image.height()) + ")"};
  // GdkPixbuf measures rows in int.
  if (image.width() > INT_MAX / 4 || image.height() > INT_MAX)
    return Error{"tray icon image is too large"};

  Result<std::string> folder = make_private_folder();
  if (!folder) return Error{folder.error()};
  IconFile file(folder.value(), folder.value() + "/icon.png");
  GUniquePtr<GError> error;

  // The pixbuf only reads the bytes during the save below.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      const_cast<guchar*>(image.rgba().data()), GDK_COLORSPACE_RGB, TRUE, 8,
      static_cast<int>(image.width()), static_cast<int>(image.height()),
      static_cast<int>(image.width() * 4), nullptr, nullptr));
  if (!pixbuf) return Error{"cannot make an image from the tray icon pixels"};
  if (!gdk_pixbuf_save(pixbuf.get(), file.path_.c_str(), "png", out_ptr(error), nullptr))
    return Error{"cannot write the tray icon: " + error_message(error, "unknown error")};
  return file;
}

IconFile::IconFile(std::string folder, std::string path)
    : folder_(std::move(folder)), path_(std::move(path)) {}

IconFile::IconFile(IconFile&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), path_(std::exchange(other.path_, {})) {}

IconFile& IconFile::operator=(IconFile&& other) noexcept {
  if (this != &other) {
    remove();
    folder_ = std::exchange(other.folder_, {});
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

IconFile::~IconFile() { remove(); }

void IconFile::remove() {
  if (folder_.empty()) return;
  g_unlink(path_.c_str());
  g_rmdir(folder_.c_str());
  folder_.clear();
  path_.clear();
}

}  // namespace shell
