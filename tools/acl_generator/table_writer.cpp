#include "tools/acl_generator/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace acl_generator {
namespace {

using shell::Error;
using shell::Result;

std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// Emits each distinct list of texts once and hands out its name; empty lists
// become an empty span.
class ListPool {
 public:
  explicit ListPool(std::ostringstream& out) : out_(out) {}

  std::string span(const Names& names) {
    if (names.empty()) return "{}";
    const auto found = names_.find(names);
    if (found != names_.end()) return found->second;
    std::string name = "list_" + std::to_string(names_.size());
    out_ << "constexpr std::string_view " << name << "[] = {";
    for (std::size_t i = 0; i < names.size(); ++i) out_ << (i ? ", " : "") << literal(names[i]);
    out_ << "};\n";
    names_.emplace(names, name);
    return name;
  }

 private:
  std::ostringstream& out_;
  std::map<Names, std::string> names_;
};

// Every text that ends up in the tables, checked for NUL bytes, which a
// string literal would cut short.
shell::Status check_texts(const std::vector<ManifestDef>& manifests,
                          const CapabilityDef& capability) {
  auto bad = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  auto any_bad = [&](const Names& names) { return std::any_of(names.begin(), names.end(), bad); };
  for (const ManifestDef& m : manifests) {
    bool fault = bad(m.module) || any_bad(m.default_members);
    for (const PermissionDef& p : m.permissions) {
      fault = fault || bad(p.identifier) || any_bad(p.allowed) || any_bad(p.denied) ||
              any_bad(p.scope_allow) || any_bad(p.scope_deny) ||
              (p.platforms && any_bad(*p.platforms));
    }
    for (const SetDef& s : m.sets) fault = fault || bad(s.identifier) || any_bad(s.members);
    if (fault) return Error{m.source + ": a text holds a NUL byte"};
  }
  if (any_bad(capability.windows) || any_bad(capability.webviews) || bad(capability.remote_url)) {
    return Error{capability.source + ": a text holds a NUL byte"};
  }
  return shell::ok_status();
}

void write_grants(std::ostringstream& out, ListPool& pool, const CapabilityDef& capability,
                  const std::map<std::string, std::size_t>& keys, const std::string& table) {
  if (keys.empty()) return;
  std::size_t most = 0;
  for (const auto& [key, count] : keys) most = std::max(most, count);
  // Every grant of the capability is the same record; a key granted n times
  // views the first n copies.
  const std::string windows = pool.span(capability.windows);
  const std::string webviews = pool.span(capability.webviews);
  out << "constexpr shell::CommandGrant " << table << "_copies[] = {";
  for (std::size_t i = 0; i < most; ++i) {
    out << (i ? ",\n    " : "\n    ") << "{" << windows << ", " << webviews << ", "
        << (capability.local ? "shell::Origin::local, {}" : "shell::Origin::remote, " +
                                                                literal(capability.remote_url))
        << ", {}}";
  }
  out << "};\n";
  out << "constexpr shell::GrantEntry " << table << "[] = {\n";
  for (const auto& [key, count] : keys) {
    out << "    {" << literal(key) << ", {" << table << "_copies, " << count << "}},\n";
  }
  out << "};\n";
}

template <typename T>
std::vector<const T*> by_identifier(const std::vector<T>& items) {
  std::vector<const T*> sorted;
  for (const T& item : items) sorted.push_back(&item);
  std::sort(sorted.begin(), sorted.end(),
            [](const T* a, const T* b) { return a->identifier < b->identifier; });
  return sorted;
}

void write_manifests(std::ostringstream& out, ListPool& pool,
                     const std::vector<ManifestDef>& manifests) {
  std::vector<const ManifestDef*> sorted;
  for (const ManifestDef& m : manifests) sorted.push_back(&m);
  std::sort(sorted.begin(), sorted.end(),
            [](const ManifestDef* a, const ManifestDef* b) { return a->module < b->module; });
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const ManifestDef& m = *sorted[i];
    const std::string permissions = "permissions_" + std::to_string(i);
    const std::string sets = "sets_" + std::to_string(i);
    if (!m.permissions.empty()) {
      std::ostringstream rows;
      for (const PermissionDef* p : by_identifier(m.permissions)) {
        rows << "    {" << literal(p->identifier) << ", " << pool.span(p->allowed) << ", "
             << pool.span(p->denied) << ", " << pool.span(p->scope_allow) << ", "
             << pool.span(p->scope_deny) << ", " << (p->platforms ? "true" : "false") << ", "
             << (p->platforms ? pool.span(*p->platforms) : "{}") << "},\n";
      }
      out << "constexpr shell::Permission " << permissions << "[] = {\n" << rows.str() << "};\n";
    }
    if (!m.sets.empty()) {
      std::ostringstream rows;
      for (const SetDef* s : by_identifier(m.sets)) {
        rows << "    {" << literal(s->identifier) << ", \"\", " << pool.span(s->members)
             << "},\n";
      }
      out << "constexpr shell::PermissionSet " << sets << "[] = {\n" << rows.str() << "};\n";
    }
    const std::string default_members = pool.span(m.default_members);
    entries.push_back("    {" + literal(m.module) + ", {{\"default\", \"\", " + default_members +
                      "}, " + (m.permissions.empty() ? "{}" : permissions) + ", " +
                      (m.sets.empty() ? "{}" : sets) + "}},\n");
  }
  if (sorted.empty()) return;
  out << "constexpr shell::ManifestEntry manifests[] = {\n";
  for (const std::string& e : entries) out << e;
  out << "};\n";
}

void write_scopes(std::ostringstream& out, ListPool& pool,
                  const std::map<std::string, ScopeLists>& scopes) {
  if (scopes.empty()) return;
  std::vector<std::string> rows;
  for (const auto& [module, lists] : scopes) {
    rows.push_back("    {" + literal(module) + ", {" + pool.span(lists.allow) + ", " +
                   pool.span(lists.deny) + "}},\n");
  }
  out << "constexpr shell::ScopeEntry module_scopes[] = {\n";
  for (const std::string& r : rows) out << r;
  out << "};\n";
}

}  // namespace

Result<std::string> write_tables(const std::vector<ManifestDef>& manifests,
                                 const CapabilityDef& capability, const ExpandedTables& tables) {
  if (auto s = check_texts(manifests, capability); !s) return Error{s.error()};
  std::ostringstream body;
  ListPool pool(body);
  write_grants(body, pool, capability, tables.grants, "grants");
  write_grants(body, pool, capability, tables.denials, "denials");
  write_scopes(body, pool, tables.module_scopes);
  write_manifests(body, pool, manifests);

  std::ostringstream out;
  out << "// Generated by acl_generator from the permission manifests and the capability\n"
         "// of window \"main\". Do not edit.\n"
         "#include \"lumivane/authority.h\"\n\n"
         "#include <span>\n#include <string_view>\n\n"
         "#include \"shell/acl/authority_tables.h\"\n\n"
         "namespace {\n\n"
      << body.str() << "\nconstexpr shell::AuthorityTables tables{\n"
      << "    " << (manifests.empty() ? "{}" : "manifests") << ",\n"
      << "    " << (tables.grants.empty() ? "{}" : "grants") << ",\n"
      << "    " << (tables.denials.empty() ? "{}" : "denials") << ",\n"
      << "    {},\n"
      << "    " << (tables.module_scopes.empty() ? "{}" : "module_scopes") << ",\n"
      << "};\n\n}  // namespace\n\n"
         "namespace lumivane {\n\n"
         "shell::CommandAuthority make_command_authority() {\n"
         "  return shell::CommandAuthority(tables);\n}\n\n"
         "}  // namespace lumivane\n";
  return out.str();
}

}  // namespace acl_generator
