// The tray image file: exact pixels, a private folder, removed with its owner.
#include "shell/tray/icon_file.h"

#include "shell/base/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {
namespace {

// 3x2 pixels with partial and zero alpha: a premultiplying writer would lose
// the colour of the transparent pixel and round the half-transparent ones.
std::vector<std::uint8_t> sample_pixels() {
  // Four bytes per pixel in red, green, blue and alpha order, three pixels per row, so each row is
  // twelve bytes and the image twenty-four.
  return {255, 0,   0,   255, 0,  255, 0,   128, 0,   0,  255, 0,
          10,  20,  30,  1,   77, 88,  99,  254, 255, 255, 255, 255};
}

// Folders of tray icons currently under the temporary folder.
std::vector<std::string> icon_folders() {
  // Icon folders are found only by their name prefix. The empty-image test compares this list
  // before and after to show that a refused write leaves nothing behind.
  std::vector<std::string> names;
  GUniquePtr<GDir> dir(g_dir_open(g_get_tmp_dir(), 0, nullptr));
  if (!dir) return names;
  while (const gchar* name = g_dir_read_name(dir.get()))
    if (g_str_has_prefix(name, "tray-icon-")) names.emplace_back(name);
  return names;
}

TEST(IconFile, WritesThePixelsExactlyIntoAPrivateFolderAndRemovesIt) {
  auto image = RgbaImage::owned(sample_pixels(), 3, 2);
  ASSERT_TRUE(image);
  std::string folder, path;
  {
    auto file = IconFile::write(*image);
    ASSERT_TRUE(file.ok()) << file.error();
    folder = file.value().folder();
    path = file.value().path();
    // The image goes in a file named icon.png directly inside its folder.
    EXPECT_EQ(path, folder + "/icon.png");
    GUniquePtr<gchar> folder_name(g_path_get_basename(folder.c_str()));
    EXPECT_TRUE(g_str_has_prefix(folder_name.get(), "tray-icon-")) << folder;

    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Masking off the file type leaves the permission bits, which must be 0700: only the owner may
    // read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    GUniquePtr<GError> error;
    // Reading back through gdk-pixbuf checks that the PNG decodes with the same size and with
    // alpha kept.
    auto read = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.c_str(), out_ptr(error)));
    ASSERT_NE(read.get(), nullptr) << error->message;
    EXPECT_EQ(gdk_pixbuf_get_width(read.get()), 3);
    EXPECT_EQ(gdk_pixbuf_get_height(read.get()), 2);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(read.get()));
    const guchar* pixels = gdk_pixbuf_get_pixels(read.get());
    const int stride = gdk_pixbuf_get_rowstride(read.get());
    const auto expected = sample_pixels();
    // Rows are read through the row stride, which may be wider than twelve bytes, while the
    // expected bytes are packed twelve to a row, so byte x of row 1 is expected[12 + x].
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3 * 4; ++x)
        EXPECT_EQ(pixels[y * stride + x], expected[static_cast<size_t>(y * 12 + x)])
            << "row " << y << " byte " << x;
    read = {};

    // Moving hands the folder over; only the last owner removes it.
    IconFile moved = std::move(file).value();
    EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
  }
  // Once the scope ends and both the moved-to and moved-from values are gone, neither the file nor
  // its folder exists.
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test(folder.c_str(), G_FILE_TEST_EXISTS));
}

// Sets XDG_RUNTIME_DIR (unsets it for none) for one scope.
class ScopedRuntimeDir {
 public:
  // Any current value is saved first, so the destructor can put it back, or unset the variable
  // when there was none.
  explicit ScopedRuntimeDir(const std::optional<std::string>& value) {
    if (const char* old = g_getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (value) g_setenv("XDG_RUNTIME_DIR", value->c_str(), TRUE);
    else g_unsetenv("XDG_RUNTIME_DIR");
  }
  ~ScopedRuntimeDir() {
    if (saved_) g_setenv("XDG_RUNTIME_DIR", saved_->c_str(), TRUE);
    else g_unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  // Empty when the variable was unset before this scope.
  std::optional<std::string> saved_;
};

TEST(IconFile, GoesToTheRuntimeFolderWhenUsableElseToTheTemporaryFolder) {
  // A fresh private folder serves as the runtime folder for the usable case, and it must be empty
  // again at the end.
  GUniquePtr<gchar> runtime_folder(g_dir_make_tmp("icon-file-runtime-XXXXXX", nullptr));
  ASSERT_TRUE(runtime_folder);
  const std::string runtime = runtime_folder.get();
  const std::string tmp = g_get_tmp_dir();
  struct Case {
    const char* name;
    std::optional<std::string> runtime_dir;
    std::string expected_parent;
  };
  // Only an absolute path to an existing folder is used. Unset, empty, relative or missing values
  // all fall back to the system temporary folder.
  const Case cases[] = {
      {"absolute and usable", runtime, runtime},
      {"unset", std::nullopt, tmp},
      {"empty", "", tmp},
      {"relative", "run/user/0", tmp},
      {"missing", runtime + "/gone", tmp},
  };
  auto image = RgbaImage::owned(sample_pixels(), 3, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedRuntimeDir env(c.runtime_dir);
    std::string folder;
    {
      auto file = IconFile::write(*image);
      ASSERT_TRUE(file.ok()) << file.error();
      folder = file.value().folder();
      GUniquePtr<gchar> parent(g_path_get_dirname(folder.c_str()));
      // The icon folder must sit directly inside the chosen parent.
      EXPECT_EQ(parent.get(), c.expected_parent);
      struct stat info {};
      ASSERT_EQ(stat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(g_file_test(folder.c_str(), G_FILE_TEST_EXISTS));
  }
  // g_rmdir removes only an empty folder, so success shows that each icon folder went away with
  // its file.
  EXPECT_EQ(g_rmdir(runtime.c_str()), 0) << "something was left in the runtime folder";
}

TEST(IconFile, EachIconGetsItsOwnFolder) {
  auto image = RgbaImage::owned(sample_pixels(), 3, 2);
  auto first = IconFile::write(*image);
  auto second = IconFile::write(*image);
  ASSERT_TRUE(first.ok() && second.ok());
  // Two writes of the same image get distinct folders, so removing one cannot take the other's
  // file.
  EXPECT_NE(first.value().folder(), second.value().folder());
}

TEST(IconFile, RefusesEmptyImagesAndLeavesNothingBehind) {
  const auto before = icon_folders();
  // Zero width, zero height or both each count as empty. owned accepts these with no pixel bytes,
  // but write refuses them.
  for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{5u, 0u}}) {
    auto image = RgbaImage::owned({}, w, h);
    ASSERT_TRUE(image);
    auto file = IconFile::write(*image);
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.error().find("empty"), std::string::npos) << file.error();
  }
  // An unchanged list shows that a refused write created no folder, or removed the one it made.
  EXPECT_EQ(icon_folders(), before);
}

}  // namespace
}  // namespace shell
