#include "shell/tray/icon_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <climits>
#include <utility>

#include "shell/base/gobject_ptr.h"

namespace shell {

Result<IconFile> IconFile::write(const RgbaImage& image) {
  if (image.width() == 0 || image.height() == 0)
    return Error{"tray icon image is empty (" + std::to_string(image.width()) + "x" +
                 std::to_string(image.height()) + ")"};
  // GdkPixbuf measures rows in int.
  if (image.width() > INT_MAX / 4 || image.height() > INT_MAX)
    return Error{"tray icon image is too large"};

  GUniquePtr<GError> error;
  GUniquePtr<gchar> folder(g_dir_make_tmp("tray-icon-XXXXXX", out_ptr(error)));
  if (!folder) return Error{"cannot create a folder for the tray icon: " + error_message(error, "unknown error")};
  IconFile file(folder.get(), std::string(folder.get()) + "/icon.png");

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
