// The permission manifests and the capability of window "main" as read from
// config/, before expansion. Plain owning data; the generator's only model.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace acl_generator {

using Names = std::vector<std::string>;

struct PermissionDef {
  std::string identifier;
  Names allowed;
  Names denied;
  Names scope_allow;  // the "path" of each scope value
  Names scope_deny;
  std::optional<Names> platforms;  // absent: every platform
};

struct SetDef {
  std::string identifier;
  Names members;
};

struct ManifestDef {
  std::string source;  // file it came from, for messages
  std::string module;  // module key, e.g. "core:window"
  Names default_members;
  std::vector<PermissionDef> permissions;
  std::vector<SetDef> sets;
};

// Who is granted the listed permissions: window and web view label patterns
// and the origin of the pages.
struct CapabilityDef {
  std::string source;
  Names windows;
  Names webviews;
  bool local = true;
  std::string remote_url;  // pattern, when not local
  Names permissions;       // "module:identifier", in grant order
};

// The result of expansion. Every grant under a key is a copy of the
// capability's grant; a key reached n times holds n copies.
struct ScopeLists {
  Names allow;
  Names deny;
};

struct ExpandedTables {
  std::map<std::string, std::size_t> grants;   // key -> number of grants
  std::map<std::string, std::size_t> denials;  // key -> number of denials
  std::map<std::string, ScopeLists> module_scopes;
};

}  // namespace acl_generator
