// The generated authority against the grant table, manifests and scope that
// window "main" must end up with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lumivane/authority.h"

namespace {

using shell::CommandAuthority;

// The grants of window "main", one line per module name as they are listed
// for review: "(2)" marks a key reached twice.
const std::map<std::string, std::string> expected_grants = {
    {"app", "bundle_type (2), identifier (2), name (2), ostrel_version (2), register_listener (2), "
            "remove_listener (2), supports_multiple_windows (2), version (2)"},
    {"clipboard-manager", "write_text"},
    {"deep-link", "get_current"},
    {"dialog", "message, open, save"},
    {"event", "emit (2), emit_to (2), listen (2), unlisten (2)"},
    {"fs", "exists, mkdir, read_dir, read_file, read_text_file, read_text_file_lines, "
           "read_text_file_lines_next (2)"},
    {"image", "from_bytes, from_path, new, rgba, size"},
    {"menu", "append, create_default, get, insert, is_checked, is_enabled, items, new, popup, "
             "prepend, remove, remove_at, set_accelerator, set_as_app_menu, "
             "set_as_help_menu_for_nsapp, set_as_window_menu, set_as_windows_menu_for_nsapp, "
             "set_checked, set_enabled, set_icon, set_text, text"},
    {"notification", "batch, cancel, check_permissions, create_channel, delete_channel, "
                     "get_active, get_pending, is_permission_granted, list_channels, notify, "
                     "permission_state, register_action_types, register_listener, "
                     "remove_active, remove_listener, request_permission, show"},
    {"path", "basename, dirname, extname, is_absolute, join, normalize, resolve, "
             "resolve_directory"},
    {"resources", "close"},
    {"shell", "open"},
    {"tray", "get_by_id, new, remove_by_id, set_icon, set_icon_as_template, "
             "set_icon_with_as_template, set_menu, set_show_menu_on_left_click, "
             "set_temp_dir_path, set_title, set_tooltip, set_visible"},
    {"webview", "get_all_webviews (2), internal_toggle_devtools (2), webview_position (2), "
                "webview_size (2)"},
    {"window", "activity_name (2), available_monitors (2), current_monitor (2), "
               "cursor_position (2), get_all_windows (2), hide, inner_position (2), "
               "inner_size (2), internal_toggle_maximize (2), is_always_on_top (2), "
               "is_closable (2), is_decorated (2), is_enabled (2), is_focused (2), "
               "is_fullscreen (2), is_maximizable (2), is_maximized (2), is_minimizable (2), "
               "is_minimized (2), is_resizable (2), is_visible (2), monitor_from_point (2), "
               "outer_position (2), outer_size (2), primary_monitor (2), scale_factor (2), "
               "scene_identifier (2), set_focus, show, theme (2), title (2)"},
};

// Expands the table into a key-to-count map: each comma-separated item becomes
// "plugin:<module>|<item>", with count 2 if it ends in " (2)" and 1 otherwise; for example
// "bundle_type (2)" on the app line gives "plugin:app|bundle_type" = 2.
std::map<std::string, std::size_t> parse_expected() {
  std::map<std::string, std::size_t> keys;
  for (const auto& [module, line] : expected_grants) {
    std::stringstream items(line);
    std::string item;
    while (std::getline(items, item, ',')) {
      // Strips the leading spaces left after splitting on commas.
      item.erase(0, item.find_first_not_of(' '));
      std::size_t count = 1;
      if (item.ends_with(" (2)")) {
        // Drops the four characters of " (2)".
        item.resize(item.size() - 4);
        count = 2;
      }
      keys["plugin:" + module + "|" + item] = count;
    }
  }
  return keys;
}

// Copies the views into owned strings so gtest can compare and print whole vectors.
std::vector<std::string> strings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

// Every grant entry must match the table exactly, and each grant must be for window main alone,
// with no webviews, a local origin, no URL pattern and no scope id.
TEST(AuthorityTable, GrantsAreExactlyTheExpandedTable) {
  const CommandAuthority authority = lumivane::make_command_authority();
  const auto grants = authority.tables().grants;
  std::map<std::string, std::size_t> actual;
  std::size_t total = 0;
  for (const shell::GrantEntry& entry : grants) {
    // The number of grants under a key is the count that "(2)" marks in the table.
    actual[std::string(entry.key)] = entry.grants.size();
    total += entry.grants.size();
    for (const shell::CommandGrant& g : entry.grants) {
      EXPECT_EQ(strings(g.windows), std::vector<std::string>{"main"}) << entry.key;
      EXPECT_TRUE(g.webviews.empty()) << entry.key;
      EXPECT_EQ(g.origin, shell::Origin::local) << entry.key;
      EXPECT_TRUE(g.url_pattern.empty()) << entry.key;
      EXPECT_TRUE(g.scope_id.empty()) << entry.key;
    }
  }
  EXPECT_EQ(actual, parse_expected());
  // 125 keys carry 170 grants, so 45 keys are reached twice: 8 in app, 4 in event, 1 in fs, 4 in
  // webview and 28 in window.
  EXPECT_EQ(grants.size(), 125u);
  EXPECT_EQ(total, 170u);
  std::set<std::string> module_names;
  for (const auto& [key, count] : actual) {
    // substr(7, …) skips the seven characters of "plugin:" and stops at the bar; for example
    // "plugin:fs|exists" gives "fs".
    module_names.insert(key.substr(7, key.find('|') - 7));
  }
  // Fifteen modules, one per line of the table.
  EXPECT_EQ(module_names.size(), 15u);
  // The check's binary search relies on byte order.
  EXPECT_TRUE(std::is_sorted(grants.begin(), grants.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  // No denials or per-command scopes are generated for this configuration.
  EXPECT_TRUE(authority.tables().denials.empty());
  EXPECT_TRUE(authority.tables().command_scopes.empty());
}

TEST(AuthorityTable, FileSystemScopeInReachOrder) {
  const CommandAuthority authority = lumivane::make_command_authority();
  // fs is the only module with a scope; its allow list keeps the order in which paths were
  // reached, duplicates included, so $APPCONFIG appears twice.
  ASSERT_EQ(authority.tables().module_scopes.size(), 1u);
  const shell::ScopeRules* fs = authority.module_scope("fs");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(strings(fs->allow),
            (std::vector<std::string>{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
                                      "$APPLOG", "$APPCONFIG", "$APPCONFIG/**", "$APPDATA",
                                      "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/**",
                                      "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"}));
  EXPECT_EQ(strings(fs->deny),
            (std::vector<std::string>{
                "$APPLOCALDATA/CacheStorage/**", "$APPLOCALDATA/cookies",
                "$APPLOCALDATA/hsts-storage.sqlite", "$APPLOCALDATA/serviceworkers/**",
                "$APPLOCALDATA/WebKitCache/**", "$APPLOCALDATA/databases/**",
                "$APPLOCALDATA/localstorage/**", "$APPLOCALDATA/mediakeys/**",
                "$APPLOCALDATA/storage/**"}));
  // A module without a scope yields null rather than empty rules.
  EXPECT_EQ(authority.module_scope("dialog"), nullptr);
}

// Permissions counted by identifier prefix, plus the number of named sets.
struct ManifestCounts {
  std::size_t allow;
  std::size_t deny;
  std::size_t other;
  std::size_t sets;
};

TEST(AuthorityTable, ManifestCountsPerModule) {
  // The keys must appear in exactly this order, because the loop below compares by index; other
  // counts identifiers with neither the allow- nor the deny- prefix.
  const std::vector<std::pair<std::string, ManifestCounts>> expected = {
      {"clipboard-manager", {6, 6, 0, 0}}, {"core", {0, 0, 0, 0}},
      {"core:app", {16, 16, 0, 0}},        {"core:event", {4, 4, 0, 0}},
      {"core:image", {5, 5, 0, 0}},        {"core:menu", {22, 22, 0, 0}},
      {"core:path", {8, 8, 0, 0}},         {"core:resources", {1, 1, 0, 0}},
      {"core:tray", {12, 12, 0, 0}},       {"core:webview", {18, 18, 0, 0}},
      {"core:window", {79, 79, 0, 0}},     {"deep-link", {4, 4, 0, 0}},
      {"dialog", {5, 5, 0, 0}},            {"fs", {27, 29, 82, 153}},
      {"notification", {17, 17, 0, 0}},    {"shell", {5, 5, 0, 0}},
  };
  const CommandAuthority authority = lumivane::make_command_authority();
  const auto manifests = authority.tables().manifests;
  ASSERT_EQ(manifests.size(), expected.size());
  std::size_t permissions = 0;
  std::size_t sets = 0;
  for (std::size_t i = 0; i < manifests.size(); ++i) {
    const auto& [key, counts] = expected[i];
    const shell::PermissionManifest& m = manifests[i].manifest;
    EXPECT_EQ(manifests[i].key, key);
    ManifestCounts actual{0, 0, 0, m.sets.size()};
    for (const shell::Permission& p : m.permissions) {
      if (p.identifier.starts_with("allow-")) {
        ++actual.allow;
      } else if (p.identifier.starts_with("deny-")) {
        ++actual.deny;
      } else {
        ++actual.other;
      }
    }
    EXPECT_EQ(actual.allow, counts.allow) << key;
    EXPECT_EQ(actual.deny, counts.deny) << key;
    EXPECT_EQ(actual.other, counts.other) << key;
    EXPECT_EQ(actual.sets, counts.sets) << key;
    // Every manifest's default set is named "default".
    EXPECT_EQ(m.default_set.identifier, "default");
    for (const shell::PermissionSet& s : m.sets) EXPECT_TRUE(s.description.empty());
    permissions += m.permissions.size();
    sets += m.sets.size();
  }
  // 542 is the sum of allow, deny and other over all modules; all 153 sets come from fs.
  EXPECT_EQ(permissions, 542u);
  EXPECT_EQ(sets, 153u);
}

// Finds a manifest by key in one authority built once (static); an unknown key records a failure
// and aborts, since there is no reference to return.
const shell::PermissionManifest& manifest(std::string_view key) {
  static const CommandAuthority authority = lumivane::make_command_authority();
  for (const auto& entry : authority.tables().manifests) {
    if (entry.key == key) return entry.manifest;
  }
  ADD_FAILURE() << "no manifest " << key;
  std::abort();
}

// Null when the module has no permission with that id; an unknown module aborts inside manifest.
const shell::Permission* permission(std::string_view module, std::string_view id) {
  for (const shell::Permission& p : manifest(module).permissions) {
    if (p.identifier == id) return &p;
  }
  return nullptr;
}

// Default-set members are compared in their stored order.
TEST(AuthorityTable, DefaultSetsAsStored) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"clipboard-manager", {}},
      {"core", {"core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}},
      {"core:app", {"allow-version", "allow-name", "allow-ostrel-version", "allow-identifier",
                    "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                    "allow-supports-multiple-windows"}},
      {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:path", {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
                     "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"allow-close"}},
      {"core:webview", {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                        "allow-internal-toggle-devtools"}},
      {"deep-link", {"allow-get-current"}},
      {"dialog", {"allow-message", "allow-save", "allow-open"}},
      {"fs", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}},
      {"shell", {"allow-open"}},
  };
  for (const auto& [key, members] : expected) {
    EXPECT_EQ(strings(manifest(key).default_set.members), members) << key;
  }
  // Modules whose default set is every allow- permission.
  for (const auto& [key, count] : std::vector<std::pair<std::string, std::size_t>>{
           {"core:menu", 22}, {"core:tray", 12}, {"notification", 17}}) {
    // For these three modules only membership is fixed: the default set must equal every allow-
    // permission, and its size must match the allow counts in the manifest table.
    std::set<std::string> allows;
    for (const auto& p : manifest(key).permissions) {
      if (p.identifier.starts_with("allow-")) allows.emplace(p.identifier);
    }
    const auto members = strings(manifest(key).default_set.members);
    EXPECT_EQ(members.size(), count) << key;
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), allows) << key;
  }
  const auto window = strings(manifest("core:window").default_set.members);
  // core:window's 28 members are checked by count and by their two ends only.
  EXPECT_EQ(window.size(), 28u);
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
}

// Each command has a pair naming exactly it, "_" written "-", except the
// listed entries; no permission names "confirm" or "ask".
TEST(AuthorityTable, IdentifierRules) {
  // Keyed "<manifest key>:<permission id>", each with the exact command names that permission
  // covers instead of the single matching one.
  const std::map<std::string, std::vector<std::string>> exceptions = {
      {"dialog:allow-ask", {"message"}},
      {"dialog:allow-confirm", {"message"}},
      {"dialog:deny-ask", {"message"}},
      {"dialog:deny-confirm", {"message"}},
      {"fs:allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}},
      {"fs:allow-write-file", {"write_file", "open", "write"}},
  };
  const CommandAuthority authority = lumivane::make_command_authority();
  for (const auto& entry : authority.tables().manifests) {
    for (const shell::Permission& p : entry.manifest.permissions) {
      const std::string id(p.identifier);
      // Both the allowed and the denied lists are searched for the forbidden names.
      for (const auto names : {p.allowed, p.denied}) {
        for (const std::string_view name : names) {
          EXPECT_NE(name, "confirm") << id;
          EXPECT_NE(name, "ask") << id;
        }
      }
      const bool allow = id.starts_with("allow-");
      const bool deny = id.starts_with("deny-");
      // Permissions with neither prefix, such as scopes, and the platform-specific webview-data
      // denials are exempt from the naming rule.
      if ((!allow && !deny) || id.starts_with("deny-webview-data-")) continue;
      const auto names = strings(allow ? p.allowed : p.denied);
      // An allow- permission must deny nothing, and a deny- permission must allow nothing.
      EXPECT_TRUE((allow ? p.denied : p.allowed).empty()) << id;
      const auto listed = exceptions.find(std::string(entry.key) + ":" + id);
      if (listed != exceptions.end()) {
        EXPECT_EQ(names, listed->second) << id;
        continue;
      }
      ASSERT_EQ(names.size(), 1u) << entry.key << ":" << id;
      std::string spelled = names[0];
      // For example read_text_file becomes read-text-file, so the id must be allow-read-text-file
      // or deny-read-text-file.
      std::replace(spelled.begin(), spelled.end(), '_', '-');
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + spelled) << entry.key;
    }
  }
  const shell::Permission* linux_data = permission("fs", "deny-webview-data-linux");
  ASSERT_NE(linux_data, nullptr);
  EXPECT_TRUE(linux_data->has_platforms);
  EXPECT_EQ(strings(linux_data->platforms), std::vector<std::string>{"linux"});
  // Nine scope denials, the same count as the deny list of the fs scope checked above.
  EXPECT_EQ(linux_data->scope_deny.size(), 9u);
  const shell::Permission* windows_data = permission("fs", "deny-webview-data-windows");
  ASSERT_NE(windows_data, nullptr);
  EXPECT_EQ(strings(windows_data->scope_deny),
            std::vector<std::string>{"$APPLOCALDATA/EBWebView/**"});
  const shell::Permission* home = permission("fs", "scope-home-recursive");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(strings(home->scope_allow), (std::vector<std::string>{"$HOME", "$HOME/**"}));
  const shell::Permission* scope = permission("fs", "scope");
  ASSERT_NE(scope, nullptr);
  EXPECT_TRUE(scope->scope_allow.empty());
  // deny-read-text-file-lines is not among the exceptions, so it denies one command even though
  // its allow- counterpart lists two.
  EXPECT_EQ(permission("fs", "deny-read-text-file-lines")->denied.size(), 1u);
}

}  // namespace
