// The folders behind the page's base-directory numbers (the fs and path
// modules' "baseDir" / "directory"), as this desktop has them. The
// application's own folders come from the same source as the file-system
// scope, so a path built on them is judged against the very same folders.
#pragma once

#include <string>
#include <string_view>

#include "shell/base/result.h"

namespace shell {

// 1 Audio, 2 Cache, 3 Config, 4 Data, 5 LocalData, 6 Document, 7 Download,
// 8 Picture, 9 Public, 10 Video, 11 Resource, 12 Temp, 13 AppConfig,
// 14 AppData, 15 AppLocalData, 16 AppCache, 17 AppLog, 18 Desktop,
// 19 Executable, 20 Font, 21 Home, 22 Runtime, 23 Template.
Result<std::string> base_directory(long long id, std::string_view identifier);

}  // namespace shell
