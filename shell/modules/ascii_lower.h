// ASCII case folding for the words the modules compare without regard to
// case (address schemes, accelerator words). It leaves every other byte as
// it is, whatever locale GTK has set for the process.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace shell {

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

}  // namespace shell
