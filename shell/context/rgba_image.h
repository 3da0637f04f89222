// Raw pixels: four bytes per pixel (red, green, blue, straight alpha), rows
// top to bottom, no gaps. The bytes are either borrowed from static
// read-only data or owned by the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace shell {

class RgbaImage {
 public:
  // Refers to `pixels`, which must outlive the image (static data). Nothing
  // when the byte count is not width x height x 4.
  static std::optional<RgbaImage> borrowed(std::span<const std::uint8_t> pixels,
                                           std::uint32_t width, std::uint32_t height) {
    if (!fits(pixels.size(), width, height)) return std::nullopt;
    return RgbaImage(pixels, {}, width, height);
  }
  static std::optional<RgbaImage> owned(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height) {
    if (!fits(pixels.size(), width, height)) return std::nullopt;
    return RgbaImage({}, std::move(pixels), width, height);
  }

  RgbaImage(const RgbaImage& other)
      : RgbaImage(other.owned_.empty() ? other.view_ : std::span<const std::uint8_t>{},
                  other.owned_, other.width_, other.height_) {}
  RgbaImage& operator=(const RgbaImage& other) {
    RgbaImage copy(other);
    swap(copy);
    return *this;
  }
  RgbaImage(RgbaImage&& other) noexcept { swap(other); }
  RgbaImage& operator=(RgbaImage&& other) noexcept {
    swap(other);
    return *this;
  }
  ~RgbaImage() = default;

  [[nodiscard]] std::span<const std::uint8_t> rgba() const { return view_; }
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  // True when the bytes belong to this image rather than to static data.
  [[nodiscard]] bool owns_pixels() const { return !owned_.empty(); }

  // An image that owns a copy of these pixels (for users that keep their own).
  [[nodiscard]] RgbaImage to_owned() const {
    return RgbaImage({}, std::vector<std::uint8_t>(view_.begin(), view_.end()), width_, height_);
  }

 private:
  RgbaImage(std::span<const std::uint8_t> view, std::vector<std::uint8_t> owned, std::uint32_t width,
            std::uint32_t height)
      : owned_(std::move(owned)), view_(owned_.empty() ? view : owned_), width_(width),
        height_(height) {}
  RgbaImage() = default;

  static bool fits(std::size_t bytes, std::uint32_t width, std::uint32_t height) {
    // 64-bit arithmetic: width x height x 4 cannot overflow it.
    return bytes == std::uint64_t{width} * height * 4;
  }

  void swap(RgbaImage& other) noexcept {
    // A vector's buffer survives the swap, so views into owned bytes stay valid.
    std::swap(owned_, other.owned_);
    std::swap(view_, other.view_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }

  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> view_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace shell
