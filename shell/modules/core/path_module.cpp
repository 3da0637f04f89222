// "plugin:path|...": path texts and the user's base folders.
#include <glib.h>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/core/base_dirs.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/path_ops.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

std::string current_dir() {
  GUniquePtr<gchar> cwd(g_get_current_dir());
  return std::string(cwd.get());
}

// Common shape for commands that take one "path" string and answer what `op` makes of it. A
// missing or non-string "path" is answered with the argument error instead.
void with_path(CommandInvocation& call, Json (*op)(const std::string&)) {
  Result<std::string> path = string_argument(call, "path");
  if (!path) return answer_error(call, path.error());
  answer_json(call, op(path.value()));
}

}  // namespace

CommandMap path_commands(std::string identifier) {
  CommandMap commands;
  // `identifier` is copied into the lambda and handed to base_directory along with the page's
  // directory number.
  commands["resolve_directory"] = [identifier](CommandInvocation& call) {
    Result<std::optional<double>> id = optional_number(call, "directory");
    if (!id) return answer_error(call, id.error());
    // An empty optional means the key was absent; "directory" is required, so that is answered as
    // an argument error. The number is truncated to long long before lookup.
    if (!id.value()) return answer_error(call, argument_error(call.command, "directory", "missing required key"));
    Result<std::string> base = base_directory(static_cast<long long>(*id.value()), identifier);
    if (!base) return answer_error(call, base.error());
    Result<std::optional<std::string>> path = optional_string(call, "path");
    if (!path) return answer_error(call, path.error());
    // An absolute "path" is refused rather than joined onto the base. A missing one becomes "",
    // which join_paths skips, so the answer is the normalised base directory itself.
    if (path.value() && path_is_absolute(*path.value()))
      return answer_error(call, argument_error(call.command, "path", "must be relative to the base directory"));
    answer_json(call, join_paths({base.value(), path.value().value_or("")}));
  };
  commands["resolve"] = [](CommandInvocation& call) {
    Result<std::vector<std::string>> paths = string_list(call, "paths");
    if (!paths) return answer_error(call, paths.error());
    // When no part is absolute, the process's current directory is the base the parts resolve
    // against.
    answer_json(call, resolve_paths(paths.value(), current_dir()));
  };
  commands["join"] = [](CommandInvocation& call) {
    Result<std::vector<std::string>> paths = string_list(call, "paths");
    if (!paths) return answer_error(call, paths.error());
    answer_json(call, join_paths(paths.value()));
  };
  commands["normalize"] = [](CommandInvocation& call) {
    // These lambdas capture nothing, so they convert to the plain function pointer that with_path
    // takes.
    with_path(call, [](const std::string& p) { return Json(normalize_path(p)); });
  };
  commands["dirname"] = [](CommandInvocation& call) {
    with_path(call, [](const std::string& p) { return Json(path_dirname(p)); });
  };
  commands["is_absolute"] = [](CommandInvocation& call) {
    with_path(call, [](const std::string& p) { return Json(path_is_absolute(p)); });
  };
  commands["extname"] = [](CommandInvocation& call) {
    Result<std::string> path = string_argument(call, "path");
    if (!path) return answer_error(call, path.error());
    Result<std::string> ext = path_extname(path.value());
    // With no extension, the answer is path_extname's error, not an empty string.
    if (!ext) return answer_error(call, ext.error());
    answer_json(call, ext.value());
  };
  commands["basename"] = [](CommandInvocation& call) {
    Result<std::string> path = string_argument(call, "path");
    if (!path) return answer_error(call, path.error());
    Result<std::optional<std::string>> ext = optional_string(call, "ext");
    if (!ext) return answer_error(call, ext.error());
    // An absent "ext" becomes "", which leaves the basename unstripped.
    answer_json(call, path_basename(path.value(), ext.value().value_or("")));
  };
  return commands;
}

}  // namespace shell
