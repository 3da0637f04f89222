/*
 * Compiles a scope's allow and deny texts into component patterns and judges paths against them.
 * compile replaces a leading variable with the application's folder, canonicalised and escaped so
 * it matches literally, then appends the rest of the pattern's components. judge canonicalises the
 * candidate path and then tests it with admits_canonical. The file-system call gets the canonical
 * text back, so it acts on the same path that was judged.
 */
#include "shell/acl/fs_scope.h"

#include <algorithm>
#include <span>

#include "shell/acl/canonical_path.h"
#include "shell/acl/glob.h"

namespace shell {
namespace {

// A folder's name is literal text inside a pattern.
std::string escape_glob(std::string_view text) {
  // A folder named "a*b" becomes "a\*b", so its wildcard characters match only themselves.
  std::string out;
  for (const char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Any other variable gives nullptr, which makes compile fail.
const std::string* folder_for(std::string_view variable, const ScopeDirs& dirs) {
  if (variable == "$APPCONFIG") return &dirs.config;
  if (variable == "$APPDATA") return &dirs.data;
  if (variable == "$APPLOCALDATA") return &dirs.local_data;
  if (variable == "$APPCACHE") return &dirs.cache;
  if (variable == "$APPLOG") return &dirs.log;
  return nullptr;
}

Result<std::vector<std::string>> compile(std::string_view text, const ScopeDirs& dirs) {
  std::vector<std::string> components;
  std::string_view rest = text;
  if (text.starts_with('$')) {
    const std::size_t slash = text.find('/');
    const std::string_view variable = text.substr(0, slash);
    const std::string* folder = folder_for(variable, dirs);
    if (!folder) return Error{"unknown path variable in scope pattern: " + std::string(text)};
    // The folder is judged in the same canonical form as the paths, so a
    // base folder reached through a link still matches.
    Result<std::string> canonical = canonical_path(*folder);
    if (!canonical) return Error{"scope folder for " + std::string(variable) + ": " + canonical.error()};
    for (const std::string_view part : path_components(canonical.value())) {
      components.push_back(escape_glob(part));
    }
    // The rest keeps its leading slash, so path_components splits it like an absolute path.
    rest = slash == std::string_view::npos ? std::string_view{} : text.substr(slash);
  } else if (!text.starts_with('/')) {
    return Error{"scope pattern is not absolute: " + std::string(text)};
  }
  for (const std::string_view part : path_components(rest)) {
    if (part == ".") continue;
    // Patterns are matched component by component, and ".." is never resolved, so a pattern
    // containing it is refused.
    if (part == "..") return Error{"scope pattern climbs with \"..\": " + std::string(text)};
    components.emplace_back(part);
  }
  return components;
}

}  // namespace

// Allow texts are compiled first, then deny texts. The first text that fails to compile fails the
// whole scope.
Result<FsScope> FsScope::create(const ScopeRules& rules, const ScopeDirs& dirs) {
  FsScope scope;
  for (const auto& [source, target] : {std::pair{rules.allow, &scope.allow_},
                                       std::pair{rules.deny, &scope.deny_}}) {
    for (const std::string_view text : source) {
      Result<std::vector<std::string>> pattern = compile(text, dirs);
      if (!pattern) return Error{pattern.error()};
      target->push_back(std::move(pattern).value());
    }
  }
  return scope;
}

bool FsScope::any_matches(const std::vector<Pattern>& patterns,
                          const std::vector<std::string_view>& path) {
  return std::any_of(patterns.begin(), patterns.end(), [&path](const Pattern& pattern) {
    return path_glob_match(pattern, path);
  });
}

// The error quotes the page's own text, not its resolved form.
Result<std::string> FsScope::judge(std::string_view path) const {
  Result<std::string> canonical = canonical_path(path);
  if (!canonical) return Error{canonical.error()};
  if (!admits_canonical(canonical.value())) return Error{refusal(path)};
  return canonical;
}

bool FsScope::admits_canonical(std::string_view path) const {
  const std::vector<std::string_view> parts = path_components(path);
  // A scope with no allow patterns refuses every path.
  return !any_matches(deny_, parts) && any_matches(allow_, parts);
}

std::string FsScope::refusal(std::string_view path) {
  return "path not allowed by the file-system scope: " + std::string(path);
}

}  // namespace shell
