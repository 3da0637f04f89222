// A tray image as a PNG file in a private folder.
//
// Indicator libraries take an icon by file name, not by pixels. The file sits
// in a folder of its own (mode 0700) under $XDG_RUNTIME_DIR when that is an
// absolute, usable folder, else under the temporary folder, so other users
// can neither read nor swap it; both are removed when the IconFile is
// destroyed.
#pragma once

#include <string>

#include "shell/base/result.h"
#include "shell/context/rgba_image.h"

namespace shell {

class IconFile {
 public:
  // Writes `image` (straight alpha) as "<new private folder>/icon.png".
  static Result<IconFile> write(const RgbaImage& image);

  IconFile(IconFile&& other) noexcept;
  IconFile& operator=(IconFile&& other) noexcept;
  IconFile(const IconFile&) = delete;
  IconFile& operator=(const IconFile&) = delete;
  ~IconFile();

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::string& folder() const { return folder_; }

 private:
  IconFile(std::string folder, std::string path);
  void remove();

  std::string folder_;
  std::string path_;
};

}  // namespace shell
