// The shell's core and service modules driven from a page in the real web
// view, with their effects checked from outside the process: dialogs with
// xdotool, the clipboard with xclip, notifications and opened addresses from
// the records of the peers that modules_test.sh starts.
#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/asset_tables.h"
#include "lumivane/context.h"
#include "checks.h"
#include "page_driver.h"
#include "run_harness_app.h"
#include "run_tool.h"
#include "shell/acl/scope_dirs.h"
#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/base/log_line.h"
#include "shell/composition/new_app_builder.h"
#include "shell/context/app_context.h"
#include "shell/modules/service_plugins.h"

namespace {

using harness::expect;
using harness::report;

// Objects are compared as the page writes them (JSON.stringify keeps member
// order; the engine's own JSON export of a result does not).

// One call from the page, shown as ["ok", value] or ["error", text].
std::string call(const std::string& command, const std::string& args_js = "{}") {
  // Both outcomes become a JSON array, so a check compares success and failure the same way:
  // call("plugin:app|name") answers ["ok","Lumivane"]. command and args_js are pasted into the
  // source, so args_js must be a JavaScript expression.
  return "try { return ['ok', await shellBridge.core.invoke('" + command + "', " + args_js +
         ")]; } catch (e) { return ['error', String(e)]; }";
}

// Gives the JSON string literal of text; it serves both to put text into page source as a string
// literal and to form the expected result of a body that returns a string.
std::string js_text(const std::string& text) { return nlohmann::json(text).dump(); }

// Waits (about ten seconds at most) for the page's global `name` to leave
// 'pending', where a dialog's promise handler puts its answer.
std::string settled(const std::string& name) {
  // Polls in 10 ms steps at most 1000 times, then answers the global whatever it holds, so a
  // dialog that never answers shows up as 'pending'.
  return "for (let i = 0; i < 1000 && " + name + " === 'pending'; i++)"
         "  await new Promise(r => setTimeout(r, 10));"
         "return " + name + ";";
}

// The clipboard owner is this process, so tools run while its loop does.
using harness::run_tool;

// Empty lines are dropped, so a trailing newline adds no line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// A file that cannot be opened reads as empty, which the pollers below treat as not written yet.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Visible top-level windows titled exactly `title`.
std::vector<std::string> windows_titled(const std::string& title) {
  // xdotool matches the name as a pattern, so the anchors make it an exact title match; its output
  // is one window id per line, and a failed search gives no windows.
  std::optional<std::string> out = run_tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
  return out ? lines_of(*out) : std::vector<std::string>{};
}

// Each query is asked through invoke and once more through shellBridge.app, and both must agree.
void check_app(WebKitWebView* view) {
  expect("app name", harness::run_script(view, call("plugin:app|name")), R"(["ok","Lumivane"])");
  expect("app version", harness::run_script(view, call("plugin:app|version")), R"(["ok","1.0.3"])");
  expect("app identifier", harness::run_script(view, call("plugin:app|identifier")),
         R"(["ok","com.lumivane.desktop"])");
  expect("shellBridge.app agrees",
         harness::run_script(view, "const a = shellBridge.app;"
                                   "return [await a.getName(), await a.getVersion(), await a.getIdentifier()];"),
         R"(["Lumivane","1.0.3","com.lumivane.desktop"])");
  expect("multiple windows", harness::run_script(view, call("plugin:app|supports_multiple_windows")),
         R"(["ok",true])");
  // The error text comes from the ACL check, before any module code runs.
  expect("a refused app command never reaches the module", harness::run_script(view, call("plugin:app|app_hide")),
         R"(["error","Command plugin:app|app_hide not allowed by ACL"])");
}

// The payload, the unlisten result and the absence of later deliveries are all read from globals
// the page keeps.
void check_events(shell::App& app, WebKitWebView* view) {
  expect("listen from the page",
         harness::run_script(view,
                             "window.got = []; window.sentinel = [];"
                             "window.stopTest = await shellBridge.event.listen('modules-test', e => got.push(e.payload));"
                             "await shellBridge.event.listen('sentinel', e => sentinel.push(e.payload));"
                             "return typeof window.stopTest;"),
         R"("function")");
  // The text holds a non-ASCII letter, a quote and "</script>", which must reach the page
  // unchanged; ordered_json keeps n before text, the order JSON.stringify then shows.
  shell::emit_event(app, "modules-test", nlohmann::ordered_json{{"n", 1}, {"text", "ü\"</script>"}});
  // N is a placeholder filled in before use.
  std::string wait_sentinel = "for (let i = 0; i < 500 && sentinel.length < N; i++)"
                              "  await new Promise(r => setTimeout(r, 10));";
  expect("a native event reaches the listener with its payload",
         harness::run_script(view, "for (let i = 0; i < 500 && got.length === 0; i++)"
                                   "  await new Promise(r => setTimeout(r, 10));"
                                   "return JSON.stringify(got);"),
         js_text(R"([{"n":1,"text":"ü\"</script>"}])"));
  // An event emitted by the page reaches its own listener as the second entry.
  expect("an event from the page reaches the listener",
         harness::run_script(view, "await shellBridge.event.emit('modules-test', [2]);"
                                   "for (let i = 0; i < 500 && got.length < 2; i++)"
                                   "  await new Promise(r => setTimeout(r, 10));"
                                   "return got.length === 2 ? got[1] : got;"),
         "[2]");
  expect("unlisten", harness::run_script(view, "return await window.stopTest() ?? null;"), "null");
  shell::emit_event(app, "modules-test", 3);
  shell::emit_event(app, "sentinel", 1);
  // Events arrive in order: once the sentinel is in, the stopped listener
  // would have had its event already.
  std::string body = wait_sentinel;
  // The template holds only one "N", so this waits for the first sentinel; got must still have 2
  // entries.
  body.replace(body.find('N'), 1, "1");
  expect("no delivery after unlisten", harness::run_script(view, body + "return [got.length, sentinel];"), "[2,[1]]");
  // The space in the name breaks the allowed character set.
  expect("a bad event name is refused", harness::run_script(view, call("plugin:event|emit", "{event: 'a b'}")),
         R"(["error","invalid argument `event` of command `plugin:event|emit`: event names may only hold letters, digits, \"-\", \"/\", \":\" and \"_\""])");
}

// Dialogs carry the main window's title unless given one, so they are found by counting windows
// titled Lumivane.
void check_dialogs(WebKitWebView* view) {
  std::vector<std::string> before;
  // Waits until exactly one such window, the main one, is seen, so the alert can be told apart.
  harness::iterate_until([&] { return (before = windows_titled("Lumivane")).size() == 1; }, 10);
  report("the main window is seen from outside", before.size() == 1, "windows titled Lumivane: " + std::to_string(before.size()));
  // The script answers at once; the dialog is looked for from outside.
  harness::run_script(view, "window.alert('Hello from the page'); return 1;");
  std::vector<std::string> now;
  bool shown = harness::iterate_until([&] { return (now = windows_titled("Lumivane")).size() == 2; }, 20);
  report("alert shows a message dialog", shown, "windows titled Lumivane: " + std::to_string(now.size()));
  std::string dialog;
  // The dialog is the window not in before; with no known main window any id counts, here the last
  // one listed.
  for (const std::string& id : now)
    if (id != (before.empty() ? "" : before.front())) dialog = id;
  if (shown && !dialog.empty()) {
    // --sync waits until the dialog is active, so Return goes to it and not to the main window.
    run_tool({"xdotool", "windowactivate", "--sync", dialog, "key", "--clearmodifiers", "Return"});
    bool gone = harness::iterate_until([&] { return windows_titled("Lumivane").size() == 1; }, 20);
    report("Return dismisses the alert", gone, "the dialog stayed");
  }

  // A titled question: the page learns the answer when it is dismissed.
  harness::run_script(view, "window.answer = 'pending';"
                            "shellBridge.dialog.confirm('Proceed?', {title: 'Modules question'})"
                            "  .then(v => window.answer = v, e => window.answer = String(e)); return 1;");
  std::vector<std::string> question;
  bool asked = harness::iterate_until([&] { return !(question = windows_titled("Modules question")).empty(); }, 20);
  report("a titled question dialog is shown", asked, "no window titled Modules question");
  if (asked) {
    // Escape dismisses the question, which the page's handler records as its answer.
    run_tool({"xdotool", "windowactivate", "--sync", question.front(), "key", "--clearmodifiers", "Escape"});
    expect("Escape answers false",
           harness::run_script(view, settled("answer")),
           "false");
  }

  // A save dialog answers the chosen path once the user accepts it.
  std::string folder = std::string(g_get_home_dir()) + "/saves";  // the session's private home
  // The folder is made first so that the default path points into an existing folder.
  g_mkdir_with_parents(folder.c_str(), 0700);
  // js_text embeds the path as a string literal; Return accepts the proposed name unchanged.
  harness::run_script(view, "window.saved = 'pending';"
                            "shellBridge.dialog.save({title: 'Modules save', defaultPath: " + js_text(folder + "/report.txt") + "})"
                            "  .then(v => window.saved = v, e => window.saved = 'error: ' + e); return 1;");
  std::vector<std::string> chooser;
  bool open = harness::iterate_until([&] { return !(chooser = windows_titled("Modules save")).empty(); }, 20);
  report("a save dialog is shown", open, "no window titled Modules save");
  if (open) {
    run_tool({"xdotool", "windowactivate", "--sync", chooser.front(), "key", "--clearmodifiers", "Return"});
    expect("accepting answers the path",
           harness::run_script(view, settled("saved")),
           js_text(folder + "/report.txt"));
  }

  // window.confirm answers a Promise, which is truthy, and it rejects with the ACL text.
  expect("confirm is refused with the ACL text",
         harness::run_script(view, "const p = window.confirm('Sure?');"
                                   "const truthy = Boolean(p) && p instanceof Promise;"
                                   "try { await p; return 'resolved'; } catch (e) { return [truthy, String(e)]; }"),
         R"([true,"Command plugin:dialog|confirm not allowed by ACL"])");
  // A search can fail while another dialog's windows are being destroyed;
  // a dialog that confirm showed would stay, so the deadline catches it.
  std::vector<std::string> after;
  // Success means the window list matches the one from before the alert.
  bool none = harness::iterate_until([&] { return (after = windows_titled("Lumivane")) == before; }, 5);
  report("confirm shows no dialog", none, "windows titled Lumivane: " + std::to_string(after.size()));
  // kind must be one of the listed values.
  expect("a message with a bad kind", harness::run_script(view, call("plugin:dialog|message", "{message: 'x', kind: 'loud'}")),
         R"(["error","invalid argument `kind` of command `plugin:dialog|message`: expected \"info\", \"warning\" or \"error\""])");
}

// The text holds a non-ASCII character and a newline, and xclip must give it back byte for byte.
void check_clipboard(WebKitWebView* view) {
  const std::string text = "Lumivane clipboard ✓ line\nsecond";
  // writeText answers nothing, shown as null.
  expect("writeText", harness::run_script(view, "return await shellBridge.clipboardManager.writeText(" + js_text(text) +
                                                    ", {label: 'Invite link'}) ?? null;"),
         "null");
  // While xclip reads, this process must serve the selection, which run_tool allows.
  std::optional<std::string> pasted = run_tool({"xclip", "-o", "-selection", "clipboard"});
  report("the X clipboard holds the text", pasted && *pasted == text, "xclip gave: " + pasted.value_or("(failed)"));
  expect("readText stays refused", harness::run_script(view, call("plugin:clipboard-manager|read_text")),
         R"(["error","Command plugin:clipboard-manager|read_text not allowed by ACL"])");
  expect("writeText without text", harness::run_script(view, call("plugin:clipboard-manager|write_text")),
         R"(["error","invalid argument `text` of command `plugin:clipboard-manager|write_text`: missing required key"])");
}

void check_notifications(WebKitWebView* view) {
  // The log path comes from the environment; when unset, file_text reads nothing and the poll
  // below times out.
  std::string log = std::getenv("MODULES_NOTIFY_LOG") ? std::getenv("MODULES_NOTIFY_LOG") : "";
  expect("permission",
         harness::run_script(view, "const n = shellBridge.notification;"
                                   "return [await n.requestPermission(), await n.isPermissionGranted()];"),
         R"(["granted",true])");
  expect("notify without a title",
         harness::run_script(view, "return await shellBridge.notification.sendNotification({body: 'Game found'}) ?? null;"),
         "null");
  expect("notify with a title", harness::run_script(view, "return await shellBridge.notification.sendNotification("
                                                          "{title: 'Match ready', body: 'Join now'}) ?? null;"),
         "null");
  std::vector<std::string> calls;
  // Waits for the two calls made above to be recorded, one JSON object per line.
  harness::iterate_until([&] { return (calls = lines_of(file_text(log))).size() >= 2; }, 10);
  // Answers the JSON text of field key in call i, "null" when the call lacks it, and "-" when
  // there is no call i.
  auto field = [&](std::size_t i, const char* key) {
    return i < calls.size() ? nlohmann::json::parse(calls[i]).value(key, nlohmann::json()).dump() : std::string("-");
  };
  // The untitled notification takes the application name as its summary.
  report("untitled notification reaches the service titled Lumivane",
         field(0, "summary") == R"("Lumivane")" && field(0, "body") == R"("Game found")" &&
             field(0, "app_name") == R"("Lumivane")",
         calls.empty() ? "no calls recorded" : calls[0]);
  report("the identifier travels as the desktop entry",
         field(0, "hints") == R"({"desktop-entry":"com.lumivane.desktop"})", field(0, "hints"));
  report("titled notification keeps its title", field(1, "summary") == R"("Match ready")",
         calls.size() > 1 ? calls[1] : "no second call");
  // Both sent notifications are still listed as active.
  expect("active notifications", harness::run_script(view, "return (await shellBridge.notification.active()).length;"),
         "2");
}

// Each refusal names the rule it broke; only the desktop's default handler may open http, https,
// mailto and tel addresses.
void check_shell_open(WebKitWebView* view) {
  expect("file address refused", harness::run_script(view, call("plugin:shell|open", "{path: 'file:///etc/passwd'}")),
         R"(["error","open refused: the scheme \"file\" is not opened; only http, https, mailto and tel addresses are"])");
  expect("file path refused", harness::run_script(view, call("plugin:shell|open", "{path: '/usr/bin/xterm'}")),
         R"(["error","open refused: \"/usr/bin/xterm\" is a file path; only http, https, mailto and tel addresses are opened"])");
  expect("a named program refused",
         harness::run_script(view, call("plugin:shell|open", "{path: 'https://example.org', with: 'xterm'}")),
         R"(["error","open refused: only the desktop's default handler is used, not a named program"])");
  expect("execute stays refused", harness::run_script(view, call("plugin:shell|execute", "{program: 'sh'}")),
         R"(["error","Command plugin:shell|execute not allowed by ACL"])");
  // The query's "?" and "&" must reach the handler unchanged.
  std::string target = "https://lumivane.example/help?q=1&x=2";
  expect("https handed to the default handler",
         harness::run_script(view, "return await shellBridge.shell.open(" + js_text(target) + ") ?? null;"), "null");
  std::string log = std::getenv("MODULES_OPEN_LOG") ? std::getenv("MODULES_OPEN_LOG") : "";
  std::string opened;
  // Polls up to fifteen seconds until the recorder has written something; it writes the address
  // and a newline.
  harness::iterate_until([&] { return !(opened = file_text(log)).empty(); }, 15);
  report("the stand-in browser got the address", opened == target + "\n", "opened: " + opened);
}

// Seeds files inside and outside the application's folders, then reads them from the page to check
// where the scope ends.
void check_fs(shell::App& app, WebKitWebView* view) {
  // The folders come from the application identifier and the user's base folders, the same ones
  // the page's scope is built from.
  shell::ScopeDirs dirs =
      shell::app_scope_dirs(shell::app_context(app).config.identifier, shell::user_base_dirs().value());
  g_mkdir_with_parents(dirs.data.c_str(), 0700);
  std::string notes = dirs.data + "/notes.txt";
  // The CRLF line end shows the text comes back exactly as stored.
  g_file_set_contents(notes.c_str(), "first\r\nsecond\n", -1, nullptr);
  // The cookie file sits in the local data folder, next to the web engine's own files, and must
  // stay out of reach.
  std::string cookies = dirs.local_data + "/cookies";
  g_file_set_contents(cookies.c_str(), "secret", -1, nullptr);
  std::string outside = std::string(g_get_home_dir()) + "/outside.txt";
  g_file_set_contents(outside.c_str(), "no", -1, nullptr);

  expect("read_text_file in $APPDATA", harness::run_script(view, "return await shellBridge.fs.readTextFile(" + js_text(notes) + ");"),
         R"("first\r\nsecond\n")");
  // The relative name is resolved against AppData, unlike the bare relative path refused further
  // down.
  expect("read_text_file through baseDir AppData",
         harness::run_script(view, "return await shellBridge.fs.readTextFile('notes.txt', {baseDir: shellBridge.fs.BaseDirectory.AppData});"),
         R"("first\r\nsecond\n")");
  // The first three bytes of "first".
  expect("read_file gives bytes",
         harness::run_script(view, "return Array.from(await shellBridge.fs.readFile(" + js_text(notes) + ")).slice(0, 3);"),
         "[102,105,114]");
  // The reader strips the "\r" and gives no empty line after the final newline.
  expect("lines", harness::run_script(view, "const out = [];"
                                            "for await (const l of await shellBridge.fs.readTextFileLines(" + js_text(notes) + ")) out.push(l);"
                                            "return out;"),
         R"(["first","second"])");
  std::string made = dirs.data + "/made/deeper";
  // Directories are marked with "/", and the sorted list holds only deeper.
  expect("mkdir recursive, then exists and read_dir",
         harness::run_script(view, "const fs = shellBridge.fs;"
                                   "await fs.mkdir(" + js_text(made) + ", {recursive: true});"
                                   "const names = (await fs.readDir(" + js_text(dirs.data + "/made") + ")).map(e => e.name + (e.isDirectory ? '/' : '')).sort();"
                                   "return [await fs.exists(" + js_text(made) + "), await fs.exists(" + js_text(dirs.data + "/none") + "), names];"),
         R"([true,false,["deeper/"]])");
  // A refusal counts when the error text says "forbidden path"; a read that succeeds answers
  // 'read' and fails the check.
  auto refused = [&](const std::string& name, const std::string& path) {
    harness::ScriptResult got = harness::run_script(
        view, "try { await shellBridge.fs.readTextFile(" + js_text(path) + "); return 'read'; } catch (e) { return String(e); }");
    report(name, got.ok && got.text.find("forbidden path") != std::string::npos, got.text);
  };
  // The listing leaves out the denied cookie file rather than failing.
  expect("a listing hides what the scope denies",
         harness::run_script(view, "return (await shellBridge.fs.readDir(" + js_text(dirs.local_data) + ")).map(e => e.name).includes('cookies');"),
         "false");
  refused("the web engine's cookies are out of scope", cookies);
  refused("$HOME outside the application folders is out of scope", outside);
  // A path with ".." segments is refused even though it starts in the data folder.
  refused("'..' cannot climb out", dirs.data + "/../../outside.txt");
  refused("a relative path is refused", "notes.txt");
  expect("write_file stays refused", harness::run_script(view, call("plugin:fs|write_file", "{path: " + js_text(notes) + ", data: [1]}")),
         R"(["error","Command plugin:fs|write_file not allowed by ACL"])");
}

void check_window_and_more(WebKitWebView* view) {
  // inner_size is only checked to be nonzero.
  expect("window queries",
         harness::run_script(view, "const q = c => shellBridge.core.invoke('plugin:window|' + c);"
                                   "return [await q('title'), await q('is_visible'), await q('is_decorated'),"
                                   "  await q('theme'), await q('get_all_windows'), (await q('inner_size')).width > 0];"),
         R"(["Lumivane",true,true,"dark",["main"],true])");
  // The window ends visible, as the later steps need.
  expect("hide, then show",
         harness::run_script(view, "const q = c => shellBridge.core.invoke('plugin:window|' + c);"
                                   "await q('hide'); const hidden = await q('is_visible');"
                                   "await q('show'); return [hidden, await q('is_visible')];"),
         "[false,true]");
  expect("close stays refused", harness::run_script(view, call("plugin:window|close")),
         R"(["error","Command plugin:window|close not allowed by ACL"])");
  // ".." removes b, so "/a", "b", "../c" join to "/a/c".
  expect("path join", harness::run_script(view, call("plugin:path|join", "{paths: ['/a', 'b', '../c']}")),
         R"(["ok","/a/c"])");
  expect("deep-link get_current without a link", harness::run_script(view, call("plugin:deep-link|get_current")),
         R"(["ok",null])");
  // 8 RGBA bytes match 2 × 1 pixels. Closing the resource frees the rid, so size then fails with
  // "no image with id" and that rid.
  expect("an image from pixels",
         harness::run_script(view, "const i = shellBridge.core.invoke;"
                                   "const rid = await i('plugin:image|new', {rgba: [1,2,3,4,5,6,7,8], width: 2, height: 1});"
                                   "const out = [JSON.stringify(await i('plugin:image|size', {rid})), await i('plugin:image|rgba', {rid})];"
                                   "await i('plugin:resources|close', {rid});"
                                   "try { await i('plugin:image|size', {rid}); } catch (e) { out.push(String(e) === 'no image with id ' + rid); }"
                                   "return out;"),
         R"(["{\"width\":2,\"height\":1}",[1,2,3,4,5,6,7,8],true])");
  expect("an app-wide menu answers not supported",
         harness::run_script(view, call("plugin:menu|set_as_app_menu", "{rid: 1}")),
         R"(["error","plugin:menu|set_as_app_menu is not supported on this platform: GTK 3 windows on this desktop have no application-wide menu bar"])");
}

// The groups share one page, whose globals they set and read in this order; a page that fails to
// load is reported but the checks still run.
shell::Status run(shell::App& app) {
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);
  report("start page loads", harness::load_page(view, "app://localhost/index.html"), "did not load");
  check_app(view);
  check_events(app, view);
  check_dialogs(view);
  check_clipboard(view);
  check_notifications(view);
  check_shell_open(view);
  check_fs(app, view);
  check_window_and_more(view);
  harness::finish_checks(app);
  return shell::ok_status();
}

}  // namespace

// Registers the service plugins whose commands the checks call, before the setup hook runs them.
int main() {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::register_plugin(builder, shell::make_shell_plugin());
  shell::register_plugin(builder, shell::make_dialog_plugin());
  shell::register_plugin(builder, shell::make_fs_plugin());
  shell::register_plugin(builder, shell::make_notification_plugin());
  shell::register_plugin(builder, shell::make_clipboard_manager_plugin());
  shell::register_plugin(builder, shell::make_deep_link_plugin());
  shell::set_setup_hook(builder, run);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(harness::make_asset_store()));
}
