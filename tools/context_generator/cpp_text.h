// Helpers for writing C++ source text: literals for texts, numbers and bytes,
// and writing a generated file only when its content changed (so the build
// does not recompile what did not change).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace context_generator {

// A mistake in the generator's input; main reports it with the file name.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An ordinary string literal ("..."), escaping what C++ needs escaped.
std::string cpp_string(std::string_view text);

// A raw string literal with a delimiter that does not occur in `text`,
// followed by the sv suffix, so its length is known at compile time.
std::string cpp_raw_string_view(std::string_view text);

// A double literal that reads back to exactly `value`.
std::string cpp_double(double value);

// Comma-separated byte values, sixteen per line.
std::string cpp_byte_list(std::span<const std::uint8_t> bytes);

// `text` with two more spaces in front of every non-empty line, for a nested
// block.
std::string indented(std::string_view text);

// Writes `content` to `path` unless the file already holds exactly that.
void write_if_changed(const std::filesystem::path& path, std::string_view content);

// The whole content of a file.
std::string read_file(const std::filesystem::path& path);

}  // namespace context_generator
