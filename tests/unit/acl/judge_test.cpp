// The invocation check of the generated authority: who may call what.
#include <gtest/gtest.h>

#include <string>

#include "lumivane/authority.h"

namespace {

using shell::CallSite;
using shell::Origin;
using shell::Verdict;

// Checks a CommandAuthority built by make_command_authority against commands, each paired with a
// call site of window label, web view label, origin and URL. judge returns a verdict: admitted,
// refused, admitted_native for the application's own commands from local pages, or admitted_exempt
// for the channel command. admits is true for every verdict except refused, and an admitted
// verdict carries its matching grants. Hand-built AuthorityTables cover window and web view globs,
// remote URL patterns, and denials that overrule grants. main_local, the main window on a local
// page, is the call site most cases use.
const CallSite main_local{"main", "main", Origin::local, "app://localhost/index.html"};

// One row of the table; verdict is what judge must return for this command from this site.
struct Case {
  const char* command;
  CallSite site;
  Verdict verdict;
};

TEST(Judge, Table) {
  // other_window and near_miss differ from main_local only in their labels, main_remote only in
  // origin and URL, and webview_only keeps main as its web view label under another window label.
  const CallSite other_window{"settings", "settings", Origin::local, "app://localhost/"};
  const CallSite main_remote{"main", "main", Origin::remote, "https://example.com/"};
  const CallSite near_miss{"main2", "main", Origin::local, "app://localhost/"};
  const CallSite webview_only{"other", "main", Origin::local, "app://localhost/"};
  const Case cases[] = {
      // window.alert and window.confirm replacements
      {"plugin:dialog|message", main_local, Verdict::admitted},
      {"plugin:dialog|confirm", main_local, Verdict::refused},
      {"plugin:dialog|ask", main_local, Verdict::refused},
      {"plugin:dialog|open", main_local, Verdict::admitted},
      {"plugin:dialog|save", main_local, Verdict::admitted},
      {"plugin:deep-link|get_current", main_local, Verdict::admitted},
      {"plugin:deep-link|register", main_local, Verdict::refused},
      {"plugin:deep-link|unregister", main_local, Verdict::refused},
      {"plugin:deep-link|is_registered", main_local, Verdict::refused},
      {"plugin:clipboard-manager|write_text", main_local, Verdict::admitted},
      {"plugin:clipboard-manager|read_text", main_local, Verdict::refused},
      {"plugin:clipboard-manager|clear", main_local, Verdict::refused},
      {"plugin:shell|open", main_local, Verdict::admitted},
      {"plugin:shell|execute", main_local, Verdict::refused},
      {"plugin:shell|spawn", main_local, Verdict::refused},
      {"plugin:shell|kill", main_local, Verdict::refused},
      {"plugin:shell|stdin_write", main_local, Verdict::refused},
      {"plugin:notification|notify", main_local, Verdict::admitted},
      {"plugin:notification|request_permission", main_local, Verdict::admitted},
      {"plugin:notification|is_permission_granted", main_local, Verdict::admitted},
      {"plugin:event|listen", main_local, Verdict::admitted},
      {"plugin:event|unlisten", main_local, Verdict::admitted},
      {"plugin:event|emit_to", main_local, Verdict::admitted},
      {"plugin:window|show", main_local, Verdict::admitted},
      {"plugin:window|hide", main_local, Verdict::admitted},
      {"plugin:window|set_focus", main_local, Verdict::admitted},
      {"plugin:window|is_visible", main_local, Verdict::admitted},
      {"plugin:window|internal_toggle_maximize", main_local, Verdict::admitted},
      {"plugin:window|close", main_local, Verdict::refused},
      {"plugin:window|set_title", main_local, Verdict::refused},
      {"plugin:window|minimize", main_local, Verdict::refused},
      {"plugin:window|start_dragging", main_local, Verdict::refused},
      {"plugin:fs|read_text_file", main_local, Verdict::admitted},
      {"plugin:fs|read_text_file_lines_next", main_local, Verdict::admitted},
      {"plugin:fs|mkdir", main_local, Verdict::admitted},
      {"plugin:fs|write_file", main_local, Verdict::refused},
      {"plugin:fs|remove", main_local, Verdict::refused},
      {"plugin:fs|write_text_file", main_local, Verdict::refused},
      {"plugin:app|version", main_local, Verdict::admitted},
      {"plugin:app|app_hide", main_local, Verdict::refused},
      {"plugin:menu|popup", main_local, Verdict::admitted},
      {"plugin:tray|set_tooltip", main_local, Verdict::admitted},
      {"plugin:resources|close", main_local, Verdict::admitted},
      {"plugin:webview|print", main_local, Verdict::refused},
      // the key alone is not enough: window label and origin must match
      {"plugin:dialog|message", other_window, Verdict::refused},
      {"plugin:dialog|message", near_miss, Verdict::refused},
      {"plugin:dialog|message", main_remote, Verdict::refused},
      {"plugin:window|show", main_remote, Verdict::refused},
      // a grant's windows pattern matches the window label only
      {"plugin:dialog|message", webview_only, Verdict::refused},
      // names no module defines, and near misses of real keys
      {"plugin:nothing|here", main_local, Verdict::refused},
      {"plugin:dialog|message ", main_local, Verdict::refused},
      {"plugin:dialog|MESSAGE", main_local, Verdict::refused},
      {"plugin:", main_local, Verdict::refused},
      // the application's own commands: no lookup for local pages
      {"get_app_info", main_local, Verdict::admitted_native},
      {"start_game_detector", other_window, Verdict::admitted_native},
      {"get_app_info", main_remote, Verdict::refused},
      {"", main_remote, Verdict::refused},
      // the bridge's data channel
      {"plugin:__channel__|fetch", main_local, Verdict::admitted_exempt},
      {"plugin:__channel__|fetch", main_remote, Verdict::refused},
  };
  // Each test builds its own authority from the generated tables, so no state carries over between
  // tests.
  const shell::CommandAuthority authority = lumivane::make_command_authority();
  for (const Case& c : cases) {
    const shell::Judgement j = authority.judge(c.command, c.site);
    EXPECT_EQ(j.verdict, c.verdict) << c.command << " from window " << c.site.window_label;
    // admits must agree with judge for every row: false only when the verdict is refused.
    EXPECT_EQ(authority.admits(c.command, c.site), c.verdict != Verdict::refused) << c.command;
    // Only plain admitted verdicts are checked for grants; native and exempt admissions are not
    // looked up in the tables.
    if (j.verdict == Verdict::admitted) {
      ASSERT_NE(j.grant, nullptr);
      EXPECT_FALSE(j.grants.empty());
    }
  }
}

TEST(Judge, RefusalText) {
  // Refusals name the full command key inside a fixed sentence.
  EXPECT_EQ(shell::acl_refusal("plugin:dialog|confirm"),
            "Command plugin:dialog|confirm not allowed by ACL");
}

// Two identical grants behave exactly like one.
TEST(Judge, DoubleGrantBehavesAsOne) {
  const shell::CommandAuthority authority = lumivane::make_command_authority();
  // The generated tables grant title twice and show once; both copies are kept rather than merged,
  // yet the verdict is the same.
  const shell::Judgement twice = authority.judge("plugin:window|title", main_local);
  const shell::Judgement once = authority.judge("plugin:window|show", main_local);
  EXPECT_EQ(twice.grants.size(), 2u);
  EXPECT_EQ(once.grants.size(), 1u);
  EXPECT_EQ(twice.verdict, once.verdict);
  // grant points into the Judgement's own list, here at its first entry.
  EXPECT_EQ(twice.grant, &twice.grants[0]);
  const CallSite elsewhere{"popup", "popup", Origin::local, ""};
  // popup is named by neither copy, so two grants still refuse a window outside them.
  EXPECT_EQ(authority.judge("plugin:window|title", elsewhere).verdict, Verdict::refused);
}

TEST(Judge, EmptyAuthorityRefusesEveryPluginCommand) {
  // A default-built authority has no tables: it refuses plugin commands, still admits the
  // application's own command from a local page, and has no fs scope, which is why the fixture
  // asserts a non-null scope.
  const shell::CommandAuthority empty;
  EXPECT_FALSE(empty.admits("plugin:dialog|message", main_local));
  EXPECT_TRUE(empty.admits("get_app_info", main_local));
  EXPECT_EQ(empty.module_scope("fs"), nullptr);
}

// Hand-made tables for what the generated ones do not use: denials, web view
// patterns, remote grants and window globs.
TEST(Judge, DenialsPatternsAndRemoteGrants) {
  // Each CommandGrant lists window globs, web view globs, an origin and a URL pattern; {} leaves a
  // field empty.
  static constexpr std::string_view glob_windows[] = {"tool-*"};
  static constexpr std::string_view webviews[] = {"panel-[0-9]"};
  static constexpr std::string_view none[] = {"nobody"};
  static constexpr shell::CommandGrant local_grants[] = {
      {glob_windows, webviews, Origin::local, {}, {}}};
  // The first remote grant only names the window nobody, so it never matches these sites; the
  // second needs a remote origin, a tool-* window and a URL under any subdomain of example.com.
  static constexpr shell::CommandGrant remote_grants[] = {
      {none, {}, Origin::local, {}, {}},
      {glob_windows, {}, Origin::remote, "https://*.example.com/*", {}}};
  // The denial has no window list, yet the evil.example.com case is refused although the second
  // grant's pattern matches it, so this denial applies from any window.
  static constexpr shell::CommandGrant remote_denial[] = {
      {{}, {}, Origin::remote, "https://evil.example.com/*", {}}};
  static constexpr shell::GrantEntry grants[] = {{"plugin:x|a", local_grants},
                                                 {"plugin:x|b", remote_grants}};
  static constexpr shell::GrantEntry denials[] = {{"plugin:x|b", remote_denial}};
  // Positional tables: grants second and denials third, with the other three left empty.
  const shell::CommandAuthority authority(
      shell::AuthorityTables{{}, grants, denials, {}, {}});
  const struct {
    const char* command;
    CallSite site;
    bool admitted;
  } cases[] = {
      {"plugin:x|a", {"tool-1", "", Origin::local, ""}, true},
      {"plugin:x|a", {"toolbox", "panel-7", Origin::local, ""}, true},
      {"plugin:x|a", {"toolbox", "panel-x", Origin::local, ""}, false},
      {"plugin:x|a", {"tool-1", "", Origin::remote, "https://a.example.com/"}, false},
      {"plugin:x|b", {"tool-2", "", Origin::remote, "https://a.example.com/page"}, true},
      {"plugin:x|b", {"tool-2", "", Origin::remote, "https://example.org/page"}, false},
      {"plugin:x|b", {"tool-2", "", Origin::remote, "https://evil.example.com/page"}, false},
      {"plugin:x|b", {"tool-2", "", Origin::local, ""}, false},
  };
  for (const auto& c : cases) {
    // toolbox with web view panel-7 is admitted, so a matching web view suffices when the window
    // label does not match; plugin:x|b from a local page is refused because its only live grant
    // requires a remote origin.
    EXPECT_EQ(authority.admits(c.command, c.site), c.admitted)
        << c.command << " " << c.site.window_label << " " << c.site.url;
  }
}

}  // namespace
