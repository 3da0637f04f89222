/*
 * Turns theme and title-bar style texts into their enums by a case-insensitive whole-text match;
 * text matching no word gets light or visible, never Theme::unset.
 */
#include "shell/context/window_config.h"

#include <algorithm>
#include <cctype>

namespace shell {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // Lengths must match too, so "darker" is not "dark"; the unsigned char casts keep tolower
  // defined for bytes above 127.
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

Theme theme_from_text(std::string_view text) {
  return equals_ignoring_case(text, "dark") ? Theme::dark : Theme::light;
}

TitleBarStyle title_bar_style_from_text(std::string_view text) {
  if (equals_ignoring_case(text, "transparent")) return TitleBarStyle::transparent;
  if (equals_ignoring_case(text, "overlay")) return TitleBarStyle::overlay;
  return TitleBarStyle::visible;
}

}  // namespace shell
