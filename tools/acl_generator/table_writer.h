// Writes the C++ source of the constant authority tables: sorted arrays of
// string views and spans in read-only data, plus make_command_authority().
#pragma once

#include <string>
#include <vector>

#include "shell/base/result.h"
#include "tools/acl_generator/manifest_model.h"

namespace acl_generator {

[[nodiscard]] shell::Result<std::string> write_tables(const std::vector<ManifestDef>& manifests,
                                                      const CapabilityDef& capability,
                                                      const ExpandedTables& tables);

}  // namespace acl_generator
