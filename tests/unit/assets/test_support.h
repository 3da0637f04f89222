// Helpers shared by the asset tests: files, temporary folders, running a
// real command-line tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assets_test {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& file, const std::string& text);

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int exit_status = -1;
  std::string standard_output;
  std::string standard_error;
};

// Runs argv[0] (looked up in PATH) and waits for it.
CommandResult run_command(const std::vector<std::string>& argv);

// Every regular file under `root` as (asset path "/a/b", file path).
std::vector<std::pair<std::string, std::filesystem::path>> files_under(const std::filesystem::path& root);

}  // namespace assets_test
