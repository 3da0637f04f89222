/*
 * Opens the first candidate shared library that exposes the three required indicator functions and
 * resolves them into an IndicatorLibrary; the title setter is taken when present. Each rejected
 * candidate adds its reason to one error message. The load from the standard names runs once, and
 * its outcome is kept.
 */
#include "shell/tray/indicator_library.h"

#include <dlfcn.h>

namespace shell {
namespace {

std::string last_dl_error() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

// Resolves `symbol` into `out`; false when the library lacks it.
template <typename Fn>
bool resolve(void* handle, const char* symbol, Fn& out) {
  // Resets the dynamic linker's error state left by earlier calls before this lookup.
  dlerror();
  void* address = dlsym(handle, symbol);
  // A null address counts as absent, and `out` keeps its null default.
  if (!address) return false;
  out = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

Result<IndicatorLibrary> load_indicator_library(std::span<const char* const> names) {
  std::string reasons;
  // Entries are separated by "; ", so two rejected names give "a: r1; b: r2".
  auto passed_over = [&reasons](const char* name, const std::string& why) {
    reasons += reasons.empty() ? "" : "; ";
    reasons += name;
    reasons += ": ";
    reasons += why;
  };

  for (const char* name : names) {
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      passed_over(name, last_dl_error());
      continue;
    }
    IndicatorLibrary library;
    library.name = name;
    const char* missing = nullptr;
    // Symbols are tried in this order, and the first one missing names the failure; the handle is
    // closed before the next candidate is tried.
    if (!resolve(handle, "app_indicator_new", library.new_indicator)) missing = "app_indicator_new";
    else if (!resolve(handle, "app_indicator_set_status", library.set_status))
      missing = "app_indicator_set_status";
    else if (!resolve(handle, "app_indicator_set_menu", library.set_menu))
      missing = "app_indicator_set_menu";
    if (missing) {
      passed_over(name, std::string("loaded, but has no ") + missing);
      dlclose(handle);
      continue;
    }
    (void)resolve(handle, "app_indicator_set_title", library.set_title);
    // Never closed: indicators made from it live until the process ends.
    return library;
  }
  return Error{"no application indicator library could be loaded (" + reasons + ")"};
}

const Result<IndicatorLibrary>& indicator_library() {
  // A function-local static is initialised once, and that includes a failed load, so a missing
  // library is not retried on later calls.
  static const Result<IndicatorLibrary> library = load_indicator_library(indicator_library_names);
  return library;
}

}  // namespace shell
