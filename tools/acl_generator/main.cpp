// acl_generator: expands the permission manifests and the capability of
// window "main" into the constant tables of the shell's command authority.
//
//   acl_generator <permissions folder> <capability file> <output .cpp>
//
// Any fault in the input (a missing permission or set, an identifier that is
// both, a malformed file) is reported on standard error and fails the build.
// The output is replaced only when its text changes, so builds stay
// incremental.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/acl_generator/expansion.h"
#include "tools/acl_generator/manifest_reader.h"
#include "tools/acl_generator/table_writer.h"

namespace {

// The target platform of the shell, for permissions limited to platforms.
constexpr std::string_view target_platform = "linux";

int fail(const std::string& message) {
  std::fprintf(stderr, "acl_generator: %s\n", message.c_str());
  return 1;
}

bool same_text(const std::filesystem::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream old;
  old << in.rdbuf();
  return old.str() == text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return fail("usage: acl_generator <permissions folder> <capability file> <output .cpp>");
  }
  auto manifests = acl_generator::read_manifests(argv[1]);
  if (!manifests) return fail(manifests.error());
  auto capability = acl_generator::read_capability(argv[2]);
  if (!capability) return fail(capability.error());
  auto tables = acl_generator::expand(manifests.value(), capability.value(), target_platform);
  if (!tables) return fail(tables.error());
  auto source = acl_generator::write_tables(manifests.value(), capability.value(), tables.value());
  if (!source) return fail(source.error());

  const std::filesystem::path output = argv[3];
  if (same_text(output, source.value())) return 0;
  std::filesystem::path temporary = output;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source.value();
    if (!out.flush()) return fail(temporary.string() + ": cannot be written");
  }
  std::error_code ec;
  std::filesystem::rename(temporary, output, ec);
  if (ec) return fail(output.string() + ": cannot be replaced: " + ec.message());
  return 0;
}
