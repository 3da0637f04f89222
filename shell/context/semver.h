// Semantic versions (Semantic Versioning 2.0.0): parsing and formatting.
//
// The parser follows the published grammar rule for rule: three numeric parts
// without leading zeros that fit in 64 bits, then an optional pre-release
// ("-" and dot-separated identifiers; numeric ones without leading zeros) and
// optional build metadata ("+" and dot-separated identifiers, leading zeros
// allowed). Anything else, including surrounding spaces or a leading "v", is
// not a version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;     // identifiers, without the dots
  std::vector<std::string> build_metadata;  // identifiers, without the dots

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// The version `text` stands for, or nothing when it is not a valid version.
[[nodiscard]] std::optional<SemVer> parse_semver(std::string_view text);

// The canonical text of `version` ("1.0.3", "1.0.0-rc.1+build.5").
[[nodiscard]] std::string format_semver(const SemVer& version);

}  // namespace shell
