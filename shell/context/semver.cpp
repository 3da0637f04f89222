#include "shell/context/semver.h"

#include <limits>

namespace shell {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// <numeric identifier>: "0" or a digit run without a leading zero; it must
// also fit the 64-bit field it is stored in.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !all_digits(text)) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Splits a dot-separated identifier list; every identifier must be non-empty
// and made of [0-9A-Za-z-]. Numeric pre-release identifiers may not carry a
// leading zero; build identifiers may.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool pre_release) {
  std::vector<std::string> out;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty()) return std::nullopt;
    for (char c : part) {
      if (!is_identifier_char(c)) return std::nullopt;
    }
    if (pre_release && all_digits(part) && part.size() > 1 && part.front() == '0') {
      return std::nullopt;
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return out;
}

// Cuts the identifier list after the first `separator` off the end of `text`
// into `out`; false when that list is malformed. Without a separator, nothing
// changes.
bool take_identifiers(std::string_view& text, char separator, bool pre_release,
                      std::vector<std::string>& out) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return true;
  auto identifiers = parse_identifiers(text.substr(at + 1), pre_release);
  if (!identifiers) return false;
  out = std::move(*identifiers);
  text = text.substr(0, at);
  return true;
}

void append_joined(std::string& out, char lead, const std::vector<std::string>& parts) {
  if (parts.empty()) return;
  out.push_back(lead);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back('.');
    out += parts[i];
  }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;

  // Build metadata starts at the first "+"; the pre-release at the first "-"
  // before it (later hyphens are identifier characters).
  std::string_view core = text;
  if (!take_identifiers(core, '+', false, version.build_metadata) ||
      !take_identifiers(core, '-', true, version.pre_release)) {
    return std::nullopt;
  }

  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = core.find('.');
    const bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto number = parse_number(core.substr(0, dot));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    if (!last) core.remove_prefix(dot + 1);
  }
  return version;
}

std::string format_semver(const SemVer& version) {
  std::string out = std::to_string(version.major);
  out.push_back('.');
  out += std::to_string(version.minor);
  out.push_back('.');
  out += std::to_string(version.patch);
  append_joined(out, '-', version.pre_release);
  append_joined(out, '+', version.build_metadata);
  return out;
}

}  // namespace shell
