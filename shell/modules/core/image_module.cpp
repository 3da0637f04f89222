// "plugin:image|..." and "plugin:resources|close": images that pages make
// from pixels, encoded bytes or files, held by number until closed.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/image_resource.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

// Reads a required JSON list as bytes. A missing key and a non-list fail alike. The first item
// that is not a whole number from 0 to 255 fails the whole list, so [0, 255, 256] is refused at
// 256. Negative numbers and numbers stored with a fraction part are not unsigned to nlohmann and
// are refused too.
Result<std::vector<std::uint8_t>> byte_list(const CommandInvocation& call, std::string_view key) {
  Result<const Json*> value = optional_member(call, key);
  if (!value) return Error{value.error()};
  if (!value.value() || !value.value()->is_array())
    return Error{argument_error(call.command, key, "expected a list of bytes")};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.value()->size());
  for (const Json& item : *value.value()) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255)
      return Error{argument_error(call.command, key, "expected a list of bytes (0 to 255)")};
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

// Copies a GdkPixbuf into tightly packed RGBA. Rows are stepped by the row stride, which can
// exceed width × channels, and pixels are stepped by the channel count; pixbufs without alpha get
// 255. For a 2×1 RGB pixbuf with stride 8, the second pixel is read at bytes 3 to 5 and the output
// is 8 bytes.
std::shared_ptr<Image> image_from_pixbuf(GdkPixbuf* pixbuf) {
  auto image = std::make_shared<Image>();
  image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
  image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // The product is formed in size_t, not in 32 bits.
  image->rgba.reserve(std::size_t{image->width} * image->height * 4);
  for (std::uint32_t y = 0; y < image->height; ++y) {
    const guint8* row = pixels + std::size_t(y) * stride;
    for (std::uint32_t x = 0; x < image->width; ++x) {
      const guint8* p = row + std::size_t(x) * channels;
      image->rgba.insert(image->rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guint8{255}});
    }
  }
  return image;
}

Result<std::shared_ptr<Image>> decode_image(const std::vector<std::uint8_t>& bytes) {
  // The loader recognises the format from the bytes themselves. Closing it is what finishes
  // decoding, so both write and close must succeed before a pixbuf is asked for.
  GObjectPtr<GdkPixbufLoader> loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GUniquePtr<GError> error;
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), out_ptr(error)) ||
      !gdk_pixbuf_loader_close(loader.get(), out_ptr(error)))
    return Error{"the bytes are not an image: " + error_message(error, "unknown image format")};
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The pixbuf belongs to the loader, which is released on return, so the pixels are copied out
  // before then.
  if (!pixbuf) return Error{"the bytes are not an image"};
  return image_from_pixbuf(pixbuf);
}

// Shared tail of from_bytes and from_path. A decoding error goes to the page; an image is stored
// and its resource number is the answer.
void answer_new(CommandInvocation& call, ResourceTable& resources, Result<std::shared_ptr<Image>> image) {
  if (!image) return answer_error(call, image.error());
  answer_json(call, resources.add(std::move(image).value()));
}

}  // namespace

CommandMap image_commands(ResourceTable& resources) {
  CommandMap commands;
  commands["new"] = [&resources](CommandInvocation& call) {
    Result<std::vector<std::uint8_t>> rgba = byte_list(call, "rgba");
    if (!rgba) return answer_error(call, rgba.error());
    Result<std::uint32_t> width = required_uint(call, "width");
    if (!width) return answer_error(call, width.error());
    Result<std::uint32_t> height = required_uint(call, "height");
    if (!height) return answer_error(call, height.error());
    // The product is formed in 64 bits so large sizes cannot wrap and falsely match. Width 2 and
    // height 3 need exactly 24 bytes; width or height 0 needs an empty list.
    if (rgba.value().size() != std::uint64_t{width.value()} * height.value() * 4)
      return answer_error(call, argument_error(call.command, "rgba", "its length is not width × height × 4"));
    auto image = std::make_shared<Image>();
    image->rgba = std::move(rgba).value();
    image->width = width.value();
    image->height = height.value();
    answer_json(call, resources.add(std::move(image)));
  };
  commands["from_bytes"] = [&resources](CommandInvocation& call) {
    Result<std::vector<std::uint8_t>> bytes = byte_list(call, "bytes");
    if (!bytes) return answer_error(call, bytes.error());
    answer_new(call, resources, decode_image(bytes.value()));
  };
  commands["from_path"] = [&resources](CommandInvocation& call) {
    Result<std::string> path = string_argument(call, "path");
    if (!path) return answer_error(call, path.error());
    GUniquePtr<GError> error;
    // The path goes to GdkPixbuf exactly as the page gave it.
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.value().c_str(), out_ptr(error)));
    if (!pixbuf)
      return answer_error(call, "cannot read the image \"" + path.value() + "\": " + error_message(error, "unreadable"));
    answer_new(call, resources, image_from_pixbuf(pixbuf.get()));
  };
  commands["rgba"] = [&resources](CommandInvocation& call) {
    Result<std::uint32_t> rid = required_uint(call, "rid");
    if (!rid) return answer_error(call, rid.error());
    std::shared_ptr<Image> image = resources.get<Image>(rid.value());
    if (!image) return answer_error(call, "no image with id " + std::to_string(rid.value()));
    // Answers the whole pixel buffer as a JSON list of numbers, four per pixel, rows top to
    // bottom.
    answer_json(call, image->rgba);
  };
  commands["size"] = [&resources](CommandInvocation& call) {
    Result<std::uint32_t> rid = required_uint(call, "rid");
    if (!rid) return answer_error(call, rid.error());
    std::shared_ptr<Image> image = resources.get<Image>(rid.value());
    if (!image) return answer_error(call, "no image with id " + std::to_string(rid.value()));
    answer_json(call, Json{{"width", image->width}, {"height", image->height}});
  };
  return commands;
}

CommandMap resources_commands(ResourceTable& resources) {
  CommandMap commands;
  // Closes a resource of any kind by number, not only images. An id that is not held is an error
  // rather than a no-op.
  commands["close"] = [&resources](CommandInvocation& call) {
    Result<std::uint32_t> rid = required_uint(call, "rid");
    if (!rid) return answer_error(call, rid.error());
    if (!resources.close(rid.value())) return answer_error(call, "no resource with id " + std::to_string(rid.value()));
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
