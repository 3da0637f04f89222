#include "shell/acl/command_authority.h"

#include <algorithm>

#include "shell/acl/glob.h"

namespace shell {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

// One binary search by exact key over a byte-ordered table.
template <typename Entry>
const Entry* find_entry(std::span<const Entry> table, std::string_view key) noexcept {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != table.end() && it->key == key ? &*it : nullptr;
}

bool label_matches(std::span<const std::string_view> patterns, std::string_view label) noexcept {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](std::string_view p) { return glob_match(p, label); });
}

// A local grant serves only pages the shell serves itself; a remote grant
// only pages whose address its URL pattern matches.
bool origin_matches(const CommandGrant& grant, const CallSite& site) noexcept {
  if (grant.origin != site.origin) return false;
  return grant.origin == Origin::local || glob_match(grant.url_pattern, site.url);
}

bool grant_matches(const CommandGrant& grant, const CallSite& site) noexcept {
  return origin_matches(grant, site) &&
         (label_matches(grant.webviews, site.webview_label) ||
          label_matches(grant.windows, site.window_label));
}

}  // namespace

Judgement CommandAuthority::judge(std::string_view command, const CallSite& site) const noexcept {
  const bool plugin = command.starts_with(plugin_prefix);
  // The application's own commands have no manifest; the shell admits them
  // for its own pages only. From a remote page they fall through to the
  // lookup, find no key and are refused.
  if (!plugin && site.origin == Origin::local) return {Verdict::admitted_native, nullptr, {}};

  if (const GrantEntry* denial = find_entry(tables_.denials, command)) {
    for (const CommandGrant& d : denial->grants) {
      if (origin_matches(d, site)) return {Verdict::refused, nullptr, {}};
    }
  }
  const GrantEntry* entry = find_entry(tables_.grants, command);
  const std::span<const CommandGrant> grants =
      entry ? entry->grants : std::span<const CommandGrant>{};
  for (const CommandGrant& g : grants) {
    if (grant_matches(g, site)) return {Verdict::admitted, &g, grants};
  }
  // The data channel only carries answers of commands already admitted;
  // remote pages have none, so they get no exemption.
  if (command == channel_fetch_command && site.origin == Origin::local) {
    return {Verdict::admitted_exempt, nullptr, grants};
  }
  return {Verdict::refused, nullptr, grants};
}

const ScopeRules* CommandAuthority::module_scope(std::string_view module) const noexcept {
  const ScopeEntry* entry = find_entry(tables_.module_scopes, module);
  return entry ? &entry->rules : nullptr;
}

}  // namespace shell
