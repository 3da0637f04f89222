// The application-indicator library, loaded at run time by name.
//
// The program does not link the library: desktops ship it under different
// names (Ayatana's fork or the original), and a missing library must be an
// error value for whoever builds a tray, not a failure to start the binary.
// A name that loads but lacks the functions we call is treated like a name
// that does not load, and the next name is tried: a stray or incompatible
// file under one name must not hide a working library under the next.
#pragma once

#include <array>
#include <span>
#include <string>

#include "shell/base/result.h"

typedef struct _GtkMenu GtkMenu;

namespace shell {

// The library's C interface, declared by hand: its enums are plain ints.
struct IndicatorLibrary {
  using Indicator = void;
  using NewFn = Indicator* (*)(const char* id, const char* icon_name, int category);
  using SetStatusFn = void (*)(Indicator*, int status);
  using SetMenuFn = void (*)(Indicator*, GtkMenu* menu);
  using SetTitleFn = void (*)(Indicator*, const char* title);

  static constexpr int category_application_status = 0;
  static constexpr int status_active = 1;

  std::string name;  // the name that loaded
  NewFn new_indicator = nullptr;
  SetStatusFn set_status = nullptr;
  SetMenuFn set_menu = nullptr;
  SetTitleFn set_title = nullptr;  // optional: absent in very old versions
};

// Tried in this order.
inline constexpr std::array<const char*, 4> indicator_library_names = {
    "libayatana-appindicator3.so.1",
    "libappindicator3.so.1",
    "libayatana-appindicator3.so",
    "libappindicator3.so",
};

// Loads the first of `names` that opens and has the required functions. The
// library stays loaded for the life of the process. The error lists every
// name tried with the reason it was passed over.
Result<IndicatorLibrary> load_indicator_library(std::span<const char* const> names);

// The process's indicator library: loaded from indicator_library_names on
// first use; the outcome (library or error) is kept for later calls.
const Result<IndicatorLibrary>& indicator_library();

}  // namespace shell
