// The program's package description. The version is kept parsed; the
// authors, description and package name refer to read-only constants.
#pragma once

#include <string>
#include <string_view>

#include "shell/context/semver.h"

namespace shell {

struct PackageMetadata {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

}  // namespace shell
