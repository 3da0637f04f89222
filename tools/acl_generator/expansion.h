// Checks the manifests and expands the granted permissions into the tables
// the shell's invocation check reads.
//
// Every manifest is checked whole, reached or not: each set member and
// default-set member must name an existing permission or set, no identifier
// may be both, and sets may not contain themselves. Expansion then follows
// the granted identifiers in order, sets recursively, skipping permissions
// for other platforms, and merges nothing: a permission reached twice grants
// its commands twice and adds its scope values twice.
#pragma once

#include <string_view>
#include <vector>

#include "shell/base/result.h"
#include "tools/acl_generator/manifest_model.h"

namespace acl_generator {

// Checks every manifest first; `platform` is the target ("linux").
[[nodiscard]] shell::Result<ExpandedTables> expand(const std::vector<ManifestDef>& manifests,
                                                   const CapabilityDef& capability,
                                                   std::string_view platform);

// "plugin:" + module name + "|" + command; core modules drop their "core:".
[[nodiscard]] std::string command_key(std::string_view module, std::string_view command);

}  // namespace acl_generator
