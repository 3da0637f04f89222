// An image that a page made through "plugin:image|..." and holds by number.
// Other modules (menu icons, tray icons) take images by that number.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/modules/core/resource_table.h"

namespace shell {

struct Image final : Resource {
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace shell
