// The file-system scope: which paths the file-system module's commands may
// touch.
//
// Patterns are absolute after their leading variable ($APPCONFIG, $APPDATA,
// $APPLOCALDATA, $APPCACHE, $APPLOG) is replaced by the application's folder.
// "**" is a whole path component matching zero or more components, so
// "$APPDATA/**" covers the folder and everything below it; "*", "?" and
// "[...]" match within one component. A path is judged in its canonical form
// (see canonical_path.h): it is accepted when an allow pattern matches it and
// no deny pattern does. Deny always wins, so the web engine's own data stays
// out of reach even inside an allowed tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/acl/authority_tables.h"
#include "shell/acl/scope_dirs.h"
#include "shell/base/result.h"

namespace shell {

class FsScope {
 public:
  // Fails on a pattern with an unknown variable, a relative pattern, ".."
  // in a pattern, or a folder that is not absolute.
  [[nodiscard]] static Result<FsScope> create(const ScopeRules& rules, const ScopeDirs& dirs);

  // The canonical path when `path` is within the scope, else an error text.
  [[nodiscard]] Result<std::string> judge(std::string_view path) const;

  // Whether the scope admits `path`, already in canonical form (no ".", no
  // "..", no link), without looking at the file system.
  [[nodiscard]] bool admits_canonical(std::string_view path) const;

  // The error text of a path the scope refuses.
  [[nodiscard]] static std::string refusal(std::string_view path);

 private:
  using Pattern = std::vector<std::string>;  // components, wildcards kept

  FsScope() = default;
  static bool any_matches(const std::vector<Pattern>& patterns,
                          const std::vector<std::string_view>& path);

  std::vector<Pattern> allow_;
  std::vector<Pattern> deny_;
};

}  // namespace shell
