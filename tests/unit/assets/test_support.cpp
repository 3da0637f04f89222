/*
 * Gives the asset tests small filesystem and process helpers: whole-file binary reads and writes
 * that throw std::runtime_error on failure, a temporary folder removed with its contents on
 * destruction, a blocking command run through GLib that returns the exit status and both outputs,
 * and a listing of files as "/"-rooted asset paths.
 */
#include "test_support.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "shell/base/gobject_ptr.h"

namespace assets_test {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file throws instead of yielding an empty vector, so a test cannot
  // mistake it for an empty asset.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  write_bytes(file, {text.begin(), text.end()});
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "assets-test-XXXXXX").string();
  // g_mkdtemp rewrites the XXXXXX of `pattern` in place, so path_ takes the changed string.
  if (!g_mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

CommandResult run_command(const std::vector<std::string>& argv) {
  std::vector<gchar*> args;
  for (const std::string& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  shell::GUniquePtr<gchar> out;
  shell::GUniquePtr<gchar> err;
  gint wait_status = 0;
  shell::GUniquePtr<GError> error;
  CommandResult result;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, shell::out_ptr(out),
                    shell::out_ptr(err), &wait_status, shell::out_ptr(error)))
    throw std::runtime_error("cannot run " + argv[0] + ": " + shell::error_message(error, "unknown error"));
  result.standard_output = out ? out.get() : "";
  result.standard_error = err ? err.get() : "";
  // A child ended by a signal reports -1.
  result.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return result;
}

std::vector<std::pair<std::string, std::filesystem::path>> files_under(const std::filesystem::path& root) {
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string path(1, '/');
    // generic_string gives '/' separators, so "a/b.txt" under root becomes "/a/b.txt".
    path += entry.path().lexically_relative(root).generic_string();
    files.emplace_back(std::move(path), entry.path());
  }
  return files;
}

}  // namespace assets_test
