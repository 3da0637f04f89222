#include "tools/context_generator/png_rgba.h"

#include <png.h>

#include <cstring>

#include "tools/context_generator/cpp_text.h"

namespace context_generator {

DecodedImage decode_png_rgba(const std::filesystem::path& path) {
  const std::string bytes = read_file(path);

  // libpng's simplified reader converts any PNG colour type to 8-bit sRGB
  // RGBA. PNG stores straight alpha and the 8-bit formats keep it straight
  // (libpng premultiplies only for its 16-bit linear formats), which is what
  // the icon's users expect.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw InputError(path.string() + ": not a PNG image: " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  DecodedImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw InputError(path.string() + ": cannot decode: " + message);
  }
  return out;
}

}  // namespace context_generator
