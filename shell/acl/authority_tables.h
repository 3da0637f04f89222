// The constant tables a CommandAuthority is made of.
//
// Every table is a view into static data (generated at build time), so the
// authority itself owns nothing and a check never allocates. Lists of entries
// with a `key` are ordered by key in byte order, which is what the lookups'
// binary search relies on.
#pragma once

#include <span>
#include <string_view>

namespace shell {

// Where the calling page came from: a page the shell serves itself through its
// asset protocol, or anything else.
enum class Origin { local, remote };

// One grant (or denial) of one command key.
struct CommandGrant {
  std::span<const std::string_view> windows;   // glob patterns for the window label
  std::span<const std::string_view> webviews;  // glob patterns for the web view label
  Origin origin = Origin::local;
  std::string_view url_pattern;  // remote origins only: glob over the page's URL
  std::string_view scope_id;     // empty: no per-command scope
};

struct GrantEntry {
  std::string_view key;  // "plugin:<module>|<command>"
  std::span<const CommandGrant> grants;
};

// Ordered scope values; a file-system value is the "path" of its object.
struct ScopeRules {
  std::span<const std::string_view> allow;
  std::span<const std::string_view> deny;
};

struct ScopeEntry {
  std::string_view key;
  ScopeRules rules;
};

struct Permission {
  std::string_view identifier;
  std::span<const std::string_view> allowed;
  std::span<const std::string_view> denied;
  std::span<const std::string_view> scope_allow;
  std::span<const std::string_view> scope_deny;
  bool has_platforms = false;  // false: applies everywhere
  std::span<const std::string_view> platforms;
};

struct PermissionSet {
  std::string_view identifier;
  std::string_view description;
  std::span<const std::string_view> members;
};

struct PermissionManifest {
  PermissionSet default_set;
  std::span<const Permission> permissions;  // ordered by identifier
  std::span<const PermissionSet> sets;      // ordered by identifier
};

struct ManifestEntry {
  std::string_view key;  // module key, e.g. "core:window"
  PermissionManifest manifest;
};

struct AuthorityTables {
  std::span<const ManifestEntry> manifests;
  std::span<const GrantEntry> grants;
  std::span<const GrantEntry> denials;
  std::span<const ScopeEntry> command_scopes;
  std::span<const ScopeEntry> module_scopes;
};

}  // namespace shell
