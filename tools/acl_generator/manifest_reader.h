// Reads the permission manifests (one JSON file per module) and the capability
// file, refusing unknown fields and wrong types with the file named.
#pragma once

#include <filesystem>
#include <vector>

#include "shell/base/result.h"
#include "tools/acl_generator/manifest_model.h"

namespace acl_generator {

// Every *.json file of `folder`, in file-name order.
[[nodiscard]] shell::Result<std::vector<ManifestDef>> read_manifests(
    const std::filesystem::path& folder);

[[nodiscard]] shell::Result<CapabilityDef> read_capability(const std::filesystem::path& file);

}  // namespace acl_generator
