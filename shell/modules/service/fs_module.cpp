// "plugin:fs|...": the admitted file-system commands. Every path is judged
// by the module's scope first, and the command then opens the canonical path
// that the judgement gives without following any link (open_no_links.h), so
// what was judged is what is touched even if the folders change meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "shell/acl/fs_scope.h"
#include "shell/acl/open_no_links.h"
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

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct LineReader final : Resource {
  std::unique_ptr<std::FILE, FileCloser> file;
};

// A path argument as the page gave it (made absolute) and as the scope
// judged it (canonical).
struct ScopedPath {
  std::string text;
  std::string judged;
};

std::string forbidden(const std::string& text, const std::string& reason) {
  return "forbidden path: " + text + ": " + reason;
}

std::string forbidden(const std::string& text) { return forbidden(text, FsScope::refusal(text)); }

std::string errno_text(const std::string& path, int error) {
  return path + ": " + g_strerror(error);
}

// The path argument made absolute (against options.baseDir when given) and
// judged by the scope, or why it is refused.
Result<ScopedPath> scoped_path(const FsContext& fs, const CommandInvocation& call) {
  Result<std::string> path = string_argument(call, "path");
  if (!path) return Error{path.error()};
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
  if (!judged) return Error{forbidden(text, judged.error())};
  return ScopedPath{text, std::move(judged).value()};
}

// Opens the judged path. A link found on the way means the folders changed
// since the judgement; that is refused like any path outside the scope.
Result<UniqueFd> open_scoped(const ScopedPath& path, int flags) {
  Opened opened = open_no_links(path.judged, flags);
  if (opened.error == ELOOP) return Error{forbidden(path.text)};
  if (!opened.fd) return Error{errno_text(path.judged, opened.error)};
  return std::move(opened.fd);
}

// A regular file opened for reading. Non-blocking, so a pipe in the folder
// cannot stall the loop; other kinds of file are refused.
Result<UniqueFd> open_regular_file(const ScopedPath& path) {
  Result<UniqueFd> fd = open_scoped(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!fd) return fd;
  struct stat info {};
  if (::fstat(fd.value().get(), &info) != 0) return Error{errno_text(path.judged, errno)};
  if (S_ISDIR(info.st_mode)) return Error{path.judged + ": is a directory"};
  if (!S_ISREG(info.st_mode)) return Error{path.judged + ": not a regular file"};
  return fd;
}

Result<std::string> read_all(const ScopedPath& path) {
  Result<UniqueFd> fd = open_regular_file(path);
  if (!fd) return Error{fd.error()};
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.value().get(), buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{errno_text(path.judged, errno)};
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// One entry of a listing, as the page sees it.
struct Entry {
  bool directory = false;
  bool file = false;
  bool link = false;
};

// The entry `name` of the judged folder open as `folder`, or nothing when
// the scope would not let the page open it. A plain entry's canonical path
// is the folder's followed by its name; a link is judged, and described, by
// what it leads to.
std::optional<Entry> listed_entry(const FsScope& scope, int folder, const std::string& folder_path,
                                  const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const std::string path = folder_path + (folder_path == "/" ? "" : "/") + name;
  Entry entry;
  entry.link = S_ISLNK(info.st_mode);
  if (entry.link) {
    Result<std::string> target = scope.judge(path);
    if (!target) return std::nullopt;
    Opened opened = open_no_links(target.value(), O_PATH);
    if (!opened.fd || ::fstat(opened.fd.get(), &info) != 0) return entry;
  } else if (!scope.admits_canonical(path)) {
    return std::nullopt;
  }
  entry.directory = S_ISDIR(info.st_mode);
  entry.file = S_ISREG(info.st_mode);
  return entry;
}

// The next line of `file` without its line feed; nothing at the end.
Result<std::optional<std::string>> next_line(std::FILE* file) {
  std::string line;
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) {
      if (std::ferror(file)) return Error{std::string("cannot read the next line: ") + g_strerror(errno)};
      if (line.empty()) return std::optional<std::string>();
      return std::optional<std::string>(std::move(line));
    }
    if (c == '\n') return std::optional<std::string>(std::move(line));
    line.push_back(static_cast<char>(c));
  }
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
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Opened opened = open_no_links(path.value().judged, O_PATH);
    if (opened.error == ELOOP) return answer_error(call, forbidden(path.value().text));
    answer_json(call, static_cast<bool>(opened.fd));
  };
  commands["mkdir"] = [fs](CommandInvocation& call) {
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<const Json*> options = optional_object(call, "options");  // already checked by scoped_path
    const Json* opts = options ? options.value() : nullptr;
    Result<std::optional<bool>> recursive = optional_bool_in(call, opts, "recursive");
    if (!recursive) return answer_error(call, recursive.error());
    int mode = 0777;
    if (const Json* given = member_in(opts, "mode"); given && given->is_number_unsigned())
      mode = static_cast<int>(given->get<unsigned>() & 07777);
    const int error = make_dir_no_links(path.value().judged, static_cast<mode_t>(mode), recursive.value().value_or(false));
    if (error == ELOOP) return answer_error(call, forbidden(path.value().text));
    if (error != 0) return answer_error(call, errno_text(path.value().judged, error));
    answer_json(call, nullptr);
  };
  commands["read_dir"] = [fs](CommandInvocation& call) {
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<UniqueFd> fd = open_scoped(path.value(), O_RDONLY | O_DIRECTORY);
    if (!fd) return answer_error(call, fd.error());
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.value().get()));
    if (!dir) return answer_error(call, errno_text(path.value().judged, errno));
    fd.value().release();  // the listing owns it now
    const std::string& folder = path.value().judged;
    Json entries = Json::array();
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // A listing shows only what the scope would let the page open: the
      // web engine's own data stays invisible even in an allowed folder.
      const std::optional<Entry> shown = listed_entry(fs->scope, ::dirfd(dir.get()), folder, name);
      if (!shown) continue;
      entries.push_back(
          {{"name", name}, {"isDirectory", shown->directory}, {"isFile", shown->file}, {"isSymlink", shown->link}});
    }
    answer_json(call, entries);
  };
  commands["read_file"] = [fs](CommandInvocation& call) {
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<std::string> bytes = read_all(path.value());
    if (!bytes) return answer_error(call, bytes.error());
    Json list = Json::array();
    for (unsigned char c : bytes.value()) list.push_back(c);
    answer_json(call, list);
  };
  commands["read_text_file"] = [fs](CommandInvocation& call) {
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    Result<std::string> text = read_all(path.value());
    if (!text) return answer_error(call, text.error());
    if (!g_utf8_validate(text.value().data(), static_cast<gssize>(text.value().size()), nullptr))
      return answer_error(call, path.value().judged + ": the file is not valid UTF-8 text");
    answer_json(call, text.value());
  };
  commands["read_text_file_lines"] = [fs](CommandInvocation& call) {
    Result<ScopedPath> path = scoped_path(*fs, call);
    if (!path) return answer_error(call, path.error());
    ResourceTable* resources = resource_table(*fs->app);
    if (!resources) return answer_error(call, "plugin:fs|read_text_file_lines: the core modules are not running");
    Result<UniqueFd> fd = open_regular_file(path.value());
    if (!fd) return answer_error(call, fd.error());
    auto reader = std::make_shared<LineReader>();
    reader->file.reset(::fdopen(fd.value().get(), "rb"));
    if (!reader->file) return answer_error(call, errno_text(path.value().judged, errno));
    fd.value().release();  // the stream owns it now
    answer_json(call, resources->add(std::move(reader)));
  };
  commands["read_text_file_lines_next"] = [fs](CommandInvocation& call) {
    Result<std::uint32_t> rid = required_uint(call, "rid");
    if (!rid) return answer_error(call, rid.error());
    ResourceTable* resources = resource_table(*fs->app);
    std::shared_ptr<LineReader> reader = resources ? resources->get<LineReader>(rid.value()) : nullptr;
    if (!reader) return answer_error(call, "no open lines reader with id " + std::to_string(rid.value()));
    Result<std::optional<std::string>> next = next_line(reader->file.get());
    if (!next) return answer_error(call, next.error());
    if (!next.value()) {
      // The end: the reader is done and its number is freed.
      resources->close(rid.value());
      return answer_json(call, nullptr);
    }
    std::string line = std::move(*next.value());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr))
      return answer_error(call, "the line is not valid UTF-8 text");
    answer_json(call, line);
  };
  return commands;
}

}  // namespace shell
