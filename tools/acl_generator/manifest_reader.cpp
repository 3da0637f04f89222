/*
 * Turns the JSON of the permission manifests and the capability file into plain ManifestDef and
 * CapabilityDef values. Each reader parses one whole file with read_json, refuses unknown fields
 * with only_known, then pulls typed fields through text_field, names_field and scope_field. Each
 * of these returns a Result whose message names the file and, for entries, the kind and
 * identifier. The first fault found stops reading and is returned unchanged. Only shape and types
 * are checked here; whether granted or member names exist is left to expansion.
 */
#include "tools/acl_generator/manifest_reader.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace acl_generator {
namespace {

using nlohmann::json;
using shell::Error;
using shell::Result;

// Reads the whole file as bytes and parses without exceptions, so malformed text becomes a
// discarded value instead of a throw; a valid document whose top level is a list or scalar is
// refused as well.
Result<json> read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{file.string() + ": not valid JSON"};
  if (!doc.is_object()) return Error{file.string() + ": must hold a JSON object"};
  return doc;
}

// Refuses fields outside `known`, so a misspelt field fails instead of
// silently granting or denying nothing.
shell::Status only_known(const json& object, std::initializer_list<std::string_view> known,
                         const std::string& where) {
  for (const auto& item : object.items()) {
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      return Error{where + ": unknown field \"" + item.key() + "\""};
    }
  }
  return shell::ok_status();
}

Result<std::string> text_field(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  // Missing, non-text and empty text all fail with one message; "identifier": 7 and "identifier":
  // "" are both refused.
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return Error{where + ": \"" + key + "\" must be a non-empty text"};
  }
  return it->get<std::string>();
}

// A list of texts; absent means empty.
Result<Names> names_field(const json& object, const char* key, const std::string& where) {
  Names names;
  const auto it = object.find(key);
  if (it == object.end()) return names;
  if (!it->is_array()) return Error{where + ": \"" + key + "\" must be a list of texts"};
  // Empty strings and repeated names are kept as given, while any non-text item, as in ["a", 1],
  // fails the whole field.
  for (const json& item : *it) {
    if (!item.is_string()) return Error{where + ": \"" + key + "\" must be a list of texts"};
    names.push_back(item.get<std::string>());
  }
  return names;
}

// Scope values are objects with the single key "path".
Result<Names> scope_field(const json& object, const char* key, const std::string& where) {
  Names paths;
  const auto it = object.find(key);
  if (it == object.end()) return paths;
  const std::string bad = where + ": \"" + key + "\" must be a list of {\"path\": text} objects";
  if (!it->is_array()) return Error{bad};
  for (const json& item : *it) {
    // The item must have exactly the key "path": {"path": "a", "x": 1} fails on size and {} on the
    // missing key, but an empty path text passes.
    if (!item.is_object() || item.size() != 1 || !item.contains("path") ||
        !item["path"].is_string()) {
      return Error{bad};
    }
    paths.push_back(item["path"].get<std::string>());
  }
  return paths;
}

// A permission or set entry: an object with a non-empty "identifier" and only
// the `known` fields.
struct Entry {
  std::string identifier;
  std::string where;  // names the entry in messages
};

Result<Entry> read_entry(const json& item, const std::string& file, const std::string& kind,
                         std::initializer_list<std::string_view> known) {
  if (!item.is_object()) return Error{file + ": every " + kind + " must be an object"};
  Result<std::string> id = text_field(item, "identifier", file + ": " + kind);
  if (!id) return Error{id.error()};
  // The identifier is read before the field check so the unknown-field message can name the entry,
  // as in: file: permission "read": unknown field "allow".
  Entry entry{id.value(), file + ": " + kind + " \"" + id.value() + "\""};
  if (auto s = only_known(item, known, entry.where); !s) return Error{s.error()};
  return entry;
}

Result<PermissionDef> read_permission(const json& item, const std::string& file) {
  Result<Entry> entry = read_entry(
      item, file, "permission",
      {"identifier", "allowed", "denied", "scope_allow", "scope_deny", "platforms"});
  if (!entry) return Error{entry.error()};
  PermissionDef p;
  p.identifier = entry.value().identifier;
  const std::string& where = entry.value().where;
  auto allowed = names_field(item, "allowed", where);
  auto denied = names_field(item, "denied", where);
  auto scope_allow = scope_field(item, "scope_allow", where);
  auto scope_deny = scope_field(item, "scope_deny", where);
  // All four fields are read before any is checked, and the first failure in the order allowed,
  // denied, scope_allow, scope_deny is the one reported.
  for (const auto* r : {&allowed, &denied, &scope_allow, &scope_deny}) {
    if (!*r) return Error{r->error()};
  }
  p.allowed = allowed.value();
  p.denied = denied.value();
  p.scope_allow = scope_allow.value();
  p.scope_deny = scope_deny.value();
  // A present "platforms", even an empty list, engages the optional, so [] stays distinct from an
  // absent field, which the model reads as every platform.
  if (item.contains("platforms")) {
    auto platforms = names_field(item, "platforms", where);
    if (!platforms) return Error{platforms.error()};
    p.platforms = platforms.value();
  }
  return p;
}

Result<SetDef> read_set(const json& item, const std::string& file) {
  Result<Entry> entry = read_entry(item, file, "set", {"identifier", "members"});
  if (!entry) return Error{entry.error()};
  SetDef set;
  set.identifier = entry.value().identifier;
  auto members = names_field(item, "members", entry.value().where);
  if (!members) return Error{members.error()};
  set.members = members.value();
  return set;
}

Result<ManifestDef> read_manifest(const std::filesystem::path& path) {
  Result<json> doc = read_json(path);
  if (!doc) return Error{doc.error()};
  const std::string file = path.string();
  const json& root = doc.value();
  if (auto s = only_known(root, {"module", "default", "permissions", "sets"}, file); !s) {
    return Error{s.error()};
  }
  ManifestDef m;
  m.source = file;
  Result<std::string> module = text_field(root, "module", file);
  if (!module) return Error{module.error()};
  m.module = module.value();
  auto members = names_field(root, "default", file);
  if (!members) return Error{members.error()};
  m.default_members = members.value();
  for (const char* key : {"permissions", "sets"}) {
    // A present non-list value, null included, is refused here, so the value() calls below, which
    // fall back to an empty list when the key is absent, iterate a list in every case.
    if (root.contains(key) && !root[key].is_array()) {
      return Error{file + ": \"" + key + "\" must be a list"};
    }
  }
  for (const json& item : root.value("permissions", json::array())) {
    Result<PermissionDef> p = read_permission(item, file);
    if (!p) return Error{p.error()};
    m.permissions.push_back(std::move(p).value());
  }
  for (const json& item : root.value("sets", json::array())) {
    Result<SetDef> s = read_set(item, file);
    if (!s) return Error{s.error()};
    m.sets.push_back(std::move(s).value());
  }
  return m;
}

}  // namespace

Result<std::vector<ManifestDef>> read_manifests(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // Only the folder itself is listed, not its subfolders, and an entry is taken when its extension
  // is exactly ".json"; a listing error ends the loop and is reported below.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  if (ec) return Error{folder.string() + ": cannot list manifests: " + ec.message()};
  // Sorting makes the manifest order independent of the file system's listing order; an empty
  // folder yields an empty list, not an error.
  std::sort(files.begin(), files.end());
  std::vector<ManifestDef> manifests;
  for (const auto& file : files) {
    Result<ManifestDef> m = read_manifest(file);
    if (!m) return Error{m.error()};
    manifests.push_back(std::move(m).value());
  }
  return manifests;
}

Result<CapabilityDef> read_capability(const std::filesystem::path& path) {
  Result<json> doc = read_json(path);
  if (!doc) return Error{doc.error()};
  const std::string file = path.string();
  const json& root = doc.value();
  // "identifier" is accepted here but never read into the capability.
  if (auto s = only_known(root, {"identifier", "windows", "webviews", "local", "remote_url",
                                 "permissions"},
                          file);
      !s) {
    return Error{s.error()};
  }
  CapabilityDef c;
  c.source = file;
  auto windows = names_field(root, "windows", file);
  auto webviews = names_field(root, "webviews", file);
  auto permissions = names_field(root, "permissions", file);
  for (const auto* r : {&windows, &webviews, &permissions}) {
    if (!*r) return Error{r->error()};
  }
  c.windows = windows.value();
  c.webviews = webviews.value();
  c.permissions = permissions.value();
  // "local" stays true when absent; a present non-boolean such as "yes" is refused.
  if (root.contains("local")) {
    if (!root["local"].is_boolean()) return Error{file + ": \"local\" must be true or false"};
    c.local = root["local"].get<bool>();
  }
  // "remote_url" is required and read only for a remote capability; with local true a given URL
  // passes the field check but is ignored.
  if (!c.local) {
    Result<std::string> url = text_field(root, "remote_url", file);
    if (!url) return Error{url.error()};
    c.remote_url = url.value();
  }
  // An empty "permissions" list is allowed, but at least one window or web view pattern is
  // required.
  if (c.windows.empty() && c.webviews.empty()) {
    return Error{file + ": a capability must name at least one window or web view pattern"};
  }
  return c;
}

}  // namespace acl_generator
