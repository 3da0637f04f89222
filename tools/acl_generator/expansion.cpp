/*
 * Turns a capability's granted permission names into per-command grant and denial counts, plus
 * per-module scope lists, for one platform. Resolver first indexes every manifest by module,
 * refusing duplicate modules, duplicate identifiers, the reserved name "default" and identifiers
 * used as both a permission and a set. check_sets then walks every set, reached or not, to catch
 * unknown references and sets that contain themselves. Only after both pass does expand walk each
 * granted name with reach, applying each permission it meets. Nodes point into the manifests
 * passed in, so those must outlive the walk.
 */
#include "tools/acl_generator/expansion.h"

#include <algorithm>
#include <map>
#include <set>

namespace acl_generator {
namespace {

using shell::Error;
using shell::Result;

// The lookup tables for one module. Its pointers point into the ManifestDef vector given to build.
struct ModuleIndex {
  const ManifestDef* manifest = nullptr;
  // std::less<> lets these maps be searched with a string_view without building a string.
  std::map<std::string, const PermissionDef*, std::less<>> permissions;
  std::map<std::string, const SetDef*, std::less<>> sets;
};

// One reachable node: a permission, a named set, or a default set (set ==
// nullptr and permission == nullptr).
struct Node {
  const ModuleIndex* module = nullptr;
  const PermissionDef* permission = nullptr;
  const SetDef* set = nullptr;
  std::string name;  // "module:identifier", for messages and cycle checks
};

// Indexes the manifests by module and turns member references into Nodes. resolve only finds what
// a successful build has indexed.
class Resolver {
 public:
  shell::Status build(const std::vector<ManifestDef>& manifests) {
    for (const ManifestDef& m : manifests) {
      // try_emplace adds an empty index only for a new module. Otherwise the error names the
      // earlier manifest's source.
      auto [it, fresh] = modules_.try_emplace(m.module);
      if (!fresh) {
        return Error{m.source + ": module \"" + m.module + "\" is already defined by " +
                     it->second.manifest->source};
      }
      ModuleIndex& index = it->second;
      // The address of the caller's element is kept, so the manifests vector must stay unchanged
      // while the index is in use.
      index.manifest = &m;
      for (const PermissionDef& p : m.permissions) {
        if (p.identifier == "default") {
          return Error{m.source + ": \"default\" is reserved for the default set"};
        }
        if (!index.permissions.emplace(p.identifier, &p).second) {
          return Error{m.source + ": permission \"" + p.identifier + "\" is defined twice"};
        }
      }
      for (const SetDef& s : m.sets) {
        if (s.identifier == "default") {
          return Error{m.source + ": \"default\" is reserved for the default set"};
        }
        if (!index.sets.emplace(s.identifier, &s).second) {
          return Error{m.source + ": set \"" + s.identifier + "\" is defined twice"};
        }
        // All of a manifest's permissions are indexed before its sets, so this catches a clash
        // whatever order they are written in.
        if (index.permissions.contains(s.identifier)) {
          return Error{m.source + ": identifier \"" + s.identifier +
                       "\" is both a permission and a set"};
        }
      }
    }
    return shell::ok_status();
  }

  // `reference` is bare (same module) or "module:identifier", split at the
  // last colon.
  Result<Node> resolve(std::string_view from_module, std::string_view reference,
                       const std::string& where) const {
    // With no colon, the reference belongs to from_module. "a:b:c" splits at the last colon into
    // module "a:b" and identifier "c".
    std::string_view module = from_module;
    std::string_view id = reference;
    if (const std::size_t colon = reference.rfind(':'); colon != std::string_view::npos) {
      module = reference.substr(0, colon);
      id = reference.substr(colon + 1);
    }
    const auto m = modules_.find(module);
    if (m == modules_.end()) {
      return Error{where + " names \"" + std::string(reference) + "\" of unknown module \"" +
                   std::string(module) + "\""};
    }
    Node node{&m->second, nullptr, nullptr, std::string(module) + ":" + std::string(id)};
    // "default" needs no lookup: it is the default set, and build never lets a permission or a set
    // take that name.
    if (id == "default") return node;
    // Sets are looked up before permissions, and build has already refused a name that is both.
    if (const auto s = m->second.sets.find(id); s != m->second.sets.end()) {
      node.set = s->second;
      return node;
    }
    if (const auto p = m->second.permissions.find(id); p != m->second.permissions.end()) {
      node.permission = p->second;
      return node;
    }
    return Error{where + " names missing permission or set \"" + std::string(reference) + "\""};
  }

  const std::map<std::string, ModuleIndex, std::less<>>& modules() const { return modules_; }

 private:
  std::map<std::string, ModuleIndex, std::less<>> modules_;
};

// A default-set node has no SetDef, so its members come from the manifest's default_members.
const Names& members_of(const Node& node) {
  return node.set ? node.set->members : node.module->manifest->default_members;
}

std::string describe(const Node& node) {
  return node.module->manifest->source + ": set \"" +
         (node.set ? node.set->identifier : std::string("default")) + "\"";
}

// Depth-first check of one set's members, refusing a set that reaches itself.
shell::Status check_set(const Resolver& resolver, const Node& node, std::set<std::string>& path,
                        std::set<std::string>& done) {
  // done holds sets already fully checked, so a set shared by many others is walked only once.
  if (done.contains(node.name)) return shell::ok_status();
  // path holds the sets on the current descent, and meeting one again means a cycle, as when a:x
  // contains a:y and a:y contains a:x.
  if (!path.insert(node.name).second) {
    return Error{describe(node) + " contains itself through its members"};
  }
  for (const std::string& member : members_of(node)) {
    Result<Node> child = resolver.resolve(node.module->manifest->module, member, describe(node));
    if (!child) return Error{child.error()};
    // Permissions have no members, so only sets are descended into.
    if (!child.value().permission) {
      if (auto s = check_set(resolver, child.value(), path, done); !s) return s;
    }
  }
  // Leaving path on the way out keeps a set reached again through another branch from being taken
  // for a cycle.
  path.erase(node.name);
  done.insert(node.name);
  return shell::ok_status();
}

void apply_permission(const Node& node, std::string_view platform, ExpandedTables& out) {
  const PermissionDef& p = *node.permission;
  // A permission with a platform list applies only on the listed platforms. One without a list
  // applies on every platform.
  if (p.platforms &&
      std::find(p.platforms->begin(), p.platforms->end(), platform) == p.platforms->end()) {
    return;
  }
  const std::string& module = node.module->manifest->module;
  // These are counts, not flags: a command granted by two reached permissions ends with a count of
  // 2.
  for (const std::string& c : p.allowed) ++out.grants[command_key(module, c)];
  for (const std::string& c : p.denied) ++out.denials[command_key(module, c)];
  // A module's scope entry is created only when the permission has scope lists.
  if (!p.scope_allow.empty() || !p.scope_deny.empty()) {
    ScopeLists& scope = out.module_scopes[module];
    scope.allow.insert(scope.allow.end(), p.scope_allow.begin(), p.scope_allow.end());
    scope.deny.insert(scope.deny.end(), p.scope_deny.begin(), p.scope_deny.end());
  }
}

// Every set of every module, reached or not, so a fault in an ungranted set
// still fails the build.
shell::Status check_sets(const Resolver& resolver) {
  // done is shared across all modules, while path starts empty for each module.
  std::set<std::string> done;
  for (const auto& [key, index] : resolver.modules()) {
    std::set<std::string> path;
    Node default_set{&index, nullptr, nullptr, key + ":default"};
    if (auto s = check_set(resolver, default_set, path, done); !s) return s;
    for (const auto& [id, set] : index.sets) {
      Node named{&index, nullptr, set, key + ":" + id};
      if (auto s = check_set(resolver, named, path, done); !s) return s;
    }
  }
  return shell::ok_status();
}

shell::Status reach(const Resolver& resolver, const Node& node, std::string_view platform,
                    ExpandedTables& out) {
  // reach makes no cycle check and relies on check_sets having refused cycles. A permission
  // reached by several routes is applied each time, raising its counts again.
  if (node.permission) {
    apply_permission(node, platform, out);
    return shell::ok_status();
  }
  for (const std::string& member : members_of(node)) {
    Result<Node> child = resolver.resolve(node.module->manifest->module, member, describe(node));
    if (!child) return Error{child.error()};
    if (auto s = reach(resolver, child.value(), platform, out); !s) return s;
  }
  return shell::ok_status();
}

}  // namespace

// A leading "core:" is stripped from the module, so module "core:window" with command "show" gives
// "plugin:window|show".
std::string command_key(std::string_view module, std::string_view command) {
  constexpr std::string_view core_prefix = "core:";
  if (module.starts_with(core_prefix)) module.remove_prefix(core_prefix.size());
  std::string key = "plugin:";
  key.append(module).append("|").append(command);
  return key;
}

Result<ExpandedTables> expand(const std::vector<ManifestDef>& manifests,
                              const CapabilityDef& capability, std::string_view platform) {
  Resolver resolver;
  if (auto built = resolver.build(manifests); !built) return Error{built.error()};
  if (auto s = check_sets(resolver); !s) return Error{s.error()};
  ExpandedTables out;
  for (const std::string& granted : capability.permissions) {
    // A granted name must carry its module, so a bare name is refused here instead of being
    // resolved against the empty module name.
    if (granted.find(':') == std::string::npos) {
      return Error{capability.source + ": \"" + granted +
                   "\" must name its module, as in \"dialog:default\""};
    }
    // from_module is empty, but every name that gets this far has a colon, so its own module is
    // used.
    Result<Node> node = resolver.resolve("", granted, capability.source);
    if (!node) return Error{node.error()};
    if (auto s = reach(resolver, node.value(), platform, out); !s) return Error{s.error()};
  }
  return out;
}

}  // namespace acl_generator
