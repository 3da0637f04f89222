// "plugin:fs|...": the admitted file-system commands. Every path is judged
// by the module's scope first, and the command then works on the canonical
// path that the judgement gives, so what was judged is what is touched.
#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <memory>

#include "shell/acl/fs_scope.h"
#include "shell/acl/scope_dirs.h"
#include "shell/base/gobject_ptr.h"
#include "shell/context/app_context.h"
#include "shell/modules/core/base_dirs.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/path_ops.h"
#include "shell/modules/module_args.h"
#include "shell/modules/service/service_modules.h"

namespace shell {
namespace {

struct FsContext {
  FsScope scope;
  std::string identifier;
  App* app;
};

struct LineReader final : Resource {
  std::ifstream file;
};

// The path argument made absolute (against options.baseDir when given) and
// judged by the scope: the canonical path, or why it is refused.
Result<std::string> scoped_path(const FsContext& fs, const CommandInvocation& call) {
  Result<std::string> path = string_argument(call, "path");
  if (!path) return path;
  std::string text = path.value();
  if (text.starts_with("file://")) {
    GUniquePtr<gchar> local(g_filename_from_uri(text.c_str(), nullptr, nullptr));
    if (!local) return Error{argument_error(call.command, "path", "not a valid file address")};
    text = local.get();
  }
  Result<const Json*> options = optional_object(call, "options");
  if (!options) return Error{options.error()};
  if (const Json* base = member_in(options.value(), "baseDir")) {
    if (!base->is_number_integer()) return Error{argument_error(call.command, "baseDir", "expected a number")};
    Result<std::string> dir = base_directory(base->get<long long>(), fs.identifier);
    if (!dir) return Error{dir.error()};
    if (!path_is_absolute(text)) text = join_paths({dir.value(), text});
  }
  Result<std::string> judged = fs.scope.judge(text);
  if (!judged) return Error{"forbidden path: " + text + ": " + judged.error()};
  return judged;
}

std::string errno_text(const std::string& path, int error) {
  return path + ": " + g_strerror(error);
}

Result<std::string> read_all(const std::string& path) {
  GUniquePtr<gchar> contents;
  gsize length = 0;
  GUniquePtr<GError> error;
  if (!g_file_get_contents(path.c_str(), out_ptr(contents), &length, out_ptr(error)))
    return Error{error_message(error, "cannot read")};
  return std::string(contents.get(), length);
}

}  // namespace

Result<CommandMap> fs_commands(App& app) {
  const AppContext& context = app_context(app);
  const ScopeRules* rules = context.authority.module_scope("fs");
  ScopeRules none{};
  Result<BaseDirs> base = user_base_dirs();
  if (!base) return Error{base.error()};
  Result<FsScope> scope = FsScope::create(rules ? *rules : none, app_scope_dirs(context.config.identifier, base.value()));
  if (!scope) return Error{"the file-system scope is invalid: " + scope.error()};
  auto fs = std::make_shared<FsContext>(FsContext{std::move(scope).value(), context.config.identifier, &app});

  CommandMap commands;
  commands["exists"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    GStatBuf info;
    answer_json(call, g_lstat(path.value().c_str(), &info) == 0);
  };
  commands["mkdir"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<const Json*> options = optional_object(call, "options");  // already checked by scoped_path
    const Json* opts = options ? options.value() : nullptr;
    Result<std::optional<bool>> recursive = optional_bool_in(call, opts, "recursive");
    if (!recursive) return answer_error(call, recursive.error());
    int mode = 0777;
    if (const Json* given = member_in(opts, "mode"); given && given->is_number_unsigned())
      mode = static_cast<int>(given->get<unsigned>() & 07777);
    int rc = recursive.value().value_or(false) ? g_mkdir_with_parents(path.value().c_str(), mode)
                                               : g_mkdir(path.value().c_str(), mode);
    if (rc != 0) return answer_error(call, errno_text(path.value(), errno));
    answer_json(call, nullptr);
  };
  commands["read_dir"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    GUniquePtr<GError> error;
    GUniquePtr<GDir> dir(g_dir_open(path.value().c_str(), 0, out_ptr(error)));
    if (!dir) return answer_error(call, error_message(error, "cannot list"));
    Json entries = Json::array();
    while (const char* name = g_dir_read_name(dir.get())) {
      std::string full = path.value() + "/" + name;
      // A listing shows only what the scope would let the page open: the
      // web engine's own data stays invisible even in an allowed folder.
      if (!fs->scope.judge(full)) continue;
      GStatBuf info;
      bool link = g_lstat(full.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
      bool is_dir = g_file_test(full.c_str(), G_FILE_TEST_IS_DIR);
      bool is_file = g_file_test(full.c_str(), G_FILE_TEST_IS_REGULAR);
      entries.push_back({{"name", name}, {"isDirectory", is_dir}, {"isFile", is_file}, {"isSymlink", link}});
    }
    dir.reset();
    answer_json(call, entries);
  };
  commands["read_file"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<std::string> bytes = read_all(path.value());
    if (!bytes) return answer_error(call, bytes.error());
    Json list = Json::array();
    for (unsigned char c : bytes.value()) list.push_back(c);
    answer_json(call, list);
  };
  commands["read_text_file"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<std::string> text = read_all(path.value());
    if (!text) return answer_error(call, text.error());
    if (!g_utf8_validate(text.value().data(), static_cast<gssize>(text.value().size()), nullptr))
      return answer_error(call, path.value() + ": the file is not valid UTF-8 text");
    answer_json(call, text.value());
  };
  commands["read_text_file_lines"] = [fs](CommandInvocation& call) {
    Result<std::string> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    ResourceTable* resources = resource_table(*fs->app);
    if (!resources) return answer_error(call, "plugin:fs|read_text_file_lines: the core modules are not running");
    if (g_file_test(path.value().c_str(), G_FILE_TEST_IS_DIR))
      return answer_error(call, path.value() + ": is a directory");
    auto reader = std::make_shared<LineReader>();
    reader->file.open(path.value(), std::ios::binary);
    if (!reader->file) return answer_error(call, errno_text(path.value(), errno));
    answer_json(call, resources->add(std::move(reader)));
  };
  commands["read_text_file_lines_next"] = [fs](CommandInvocation& call) {
    Result<std::uint32_t> rid = required_uint(call, "rid");
    if (!rid) return answer_error(call, rid.error());
    ResourceTable* resources = resource_table(*fs->app);
    std::shared_ptr<LineReader> reader = resources ? resources->get<LineReader>(rid.value()) : nullptr;
    if (!reader) return answer_error(call, "no open lines reader with id " + std::to_string(rid.value()));
    std::string line;
    if (!std::getline(reader->file, line)) {
      // The end: the reader is done and its number is freed.
      resources->close(rid.value());
      return answer_json(call, nullptr);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr))
      return answer_error(call, "the line is not valid UTF-8 text");
    answer_json(call, line);
  };
  return commands;
}

}  // namespace shell
