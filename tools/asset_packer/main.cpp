// asset_packer: packs front-end folders into the asset store's tables.
//
//   asset_packer --out-dir DIR --namespace NS --quality Q [--threads N]
//                [--stamp FILE] FOLDER...
//
// Exits 1 with a message naming the offending file when the front end
// cannot be packed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "front_end.h"
#include "pack.h"
#include "table_writer.h"

namespace {

// Prints to stderr and returns 1 so that main can write "return fail(...)".
int fail(const std::string& message) {
  std::fprintf(stderr, "asset_packer: error: %s\n", message.c_str());
  return 1;
}

// Accepts non-empty ASCII text of letters, digits and underscores that does not start with a
// digit; keywords such as "int" still pass.
bool is_identifier(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  asset_packer::OutputNames names;
  int quality = 11;
  // hardware_concurrency may report 0, and the max keeps at least one thread.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::filesystem::path stamp;
  std::vector<std::filesystem::path> folders;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument by advancing i; at the end of argv it returns nullptr, so an
    // option given last falls through to the "unknown or incomplete" error.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--out-dir" && (v = value())) {
      names.out_dir = v;
    } else if (arg == "--namespace" && (v = value())) {
      names.name_space = v;
    } else if (arg == "--quality" && (v = value())) {
      // atoi yields 0 for text that is not a number, so "--quality x" runs at quality 0.
      quality = std::atoi(v);
    } else if (arg == "--threads" && (v = value())) {
      // Text that is not a number, zero and negative values all become one thread.
      threads = static_cast<unsigned>(std::max(1, std::atoi(v)));
    } else if (arg == "--stamp" && (v = value())) {
      stamp = v;
    } else if (!arg.starts_with("--")) {
      folders.emplace_back(arg);
    } else {
      return fail("unknown or incomplete option " + arg);
    }
  }
  if (names.out_dir.empty() || folders.empty()) return fail("usage: asset_packer --out-dir DIR --namespace NS --quality Q FOLDER...");
  // A missing --namespace leaves name_space empty, and that fails here.
  if (!is_identifier(names.name_space)) return fail("--namespace needs a C++ identifier");
  if (quality < 0 || quality > 11) return fail("--quality must lie between 0 and 11");

  // Each step consumes the previous step's result; the first failure prints its message and exits
  // with 1.
  auto files = asset_packer::collect_front_end(folders);
  if (!files) return fail(files.error());
  auto inputs = asset_packer::read_inputs(files.value());
  if (!inputs) return fail(inputs.error());
  auto packed = asset_packer::pack(inputs.value(), quality, threads);
  if (!packed) return fail(packed.error());
  if (auto status = asset_packer::write_tables(packed.value(), names); !status) return fail(status.error());
  if (!stamp.empty()) {
    // Writes an empty stamp only if it differs; the timestamp is then forced below.
    if (auto status = asset_packer::write_if_changed(stamp, ""); !status) return fail(status.error());
    std::error_code ec;  // the stamp must be newer than every input, even when its content is unchanged
    std::filesystem::last_write_time(stamp, std::filesystem::file_time_type::clock::now(), ec);
    if (ec) return fail("cannot touch " + stamp.string() + ": " + ec.message());
  }
  return 0;
}
