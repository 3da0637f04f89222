// Turns config/app.json into the C++ statements that fill shell::AppConfig
// and shell::PackageMetadata inside generate_context. The document is checked
// strictly: an unknown key, a missing key or a value of the wrong kind is an
// input error, so a typo cannot silently fall back to a default.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace context_generator {

struct EmittedConfig {
  std::string config_statements;   // fill `config` (a shell::AppConfig&)
  std::string package_name;        // the package's name text
  std::string version;             // the version text (a valid semantic version)
  std::string authors;
  std::string description;
  std::string package_name_id;     // packageName, e.g. "lumivane-desktop"
  bool global_bridge = false;
};

EmittedConfig emit_config(const nlohmann::ordered_json& document);

}  // namespace context_generator
