/*
 * Turns values into C++ source text (string literals, raw string views, doubles, byte lists,
 * indentation) and handles whole-file input and output. read_file returns a file's whole content,
 * and write_if_changed leaves a file with identical content untouched. Failures these helpers
 * check for themselves are reported as InputError.
 */
#include "tools/context_generator/cpp_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace context_generator {

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  // For example, a"b followed by a newline becomes "a\"b\n"; every control byte and every byte at
  // or above 0x7f becomes a three-digit octal escape, so each byte of a UTF-8 character is escaped
  // separately.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '?': out += "\\?"; break;  // no trigraph surprises
      default:
        if (c < 0x20 || c >= 0x7f) {
          // Octal escapes take at most three digits, so a following digit is safe.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string cpp_raw_string_view(std::string_view text) {
  std::string delimiter = "js";
  // The delimiter is tried as "js", then "js0", "js1" and so on until the text no longer contains
  // ")" + delimiter + '"', which would end the raw string early.
  for (int n = 0; text.find(")" + delimiter + "\"") != std::string_view::npos; ++n) {
    delimiter = "js" + std::to_string(n);
  }
  std::string out = "R\"" + delimiter + "(";
  out.append(text);
  out += ")" + delimiter + "\"sv";
  return out;
}

std::string cpp_double(double value) {
  char buf[64];
  // %.17g keeps enough digits to round-trip any double.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  std::string out = buf;
  // Appends ".0" to integer-looking output, so 3 becomes "3.0" and stays a double literal; text
  // with an 'n', such as "inf" or "nan", is left as it is.
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

std::string cpp_byte_list(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Sixteen values per line, each followed by a comma; an empty span gives just "\n".
    out += (i % 16 == 0) ? "\n    " : " ";
    out += std::to_string(bytes[i]);
    out += ',';
  }
  out += '\n';
  return out;
}

std::string indented(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    // Two spaces go before each non-empty line; blank lines stay empty.
    if (line_start && c != '\n') out += "  ";
    out.push_back(c);
    line_start = c == '\n';
  }
  return out;
}

void write_if_changed(const std::filesystem::path& path, std::string_view content) {
  std::error_code ignored;
  // A failed existence check counts as absent; a file that cannot be read yields text that
  // differs, so it gets rewritten.
  if (std::filesystem::exists(path, ignored)) {
    std::ifstream in(path, std::ios::binary);
    const std::string current{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (current == content) return;
  }
  // create_directories and rename throw std::filesystem::filesystem_error rather than InputError.
  std::filesystem::create_directories(path.parent_path());
  // Write beside the target and rename, so a reader never sees half a file.
  const auto temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw InputError("cannot write " + temporary);
  }
  std::filesystem::rename(temporary, path);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot read " + path.string());
  // No error check follows the read, so a failure partway through returns only what was read.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace context_generator
