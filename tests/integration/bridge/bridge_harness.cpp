// The desktop client as the real program composes it (native commands,
// detector state, service plugins, the real set-up hook and front end), with
// checks run from the start page in the real web view.
//
//   bridge_harness checks [lumivane://...]   page-side checks; exits 0 when all pass
//   bridge_harness exit-shown | exit-hidden  the page invokes exit_app
// The remote-page check loads $BRIDGE_REMOTE_URL when it is set.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "checks.h"
#include "page_driver.h"
#include "run_harness_app.h"
#include "shell/app/app.h"
#include "shell/acl/scope_dirs.h"
#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/base/log_line.h"
#include "shell/bridge/bridge_plugin.h"
#include "shell/bridge/relay_script.h"
#include "src/app/app_builder.h"
#include "src/app/initial_deep_link.h"
#include "src/commands/commands.h"
#include "src/tray/tray.h"

namespace {

using harness::expect;

std::string g_mode;

// Awaits one call from the page and shows its outcome as ["ok", value] or ["error", text].
// Serialised in the page: a value crossing back to the test loses its key order.
std::string call(const std::string& command, const std::string& args_js = "") {
  return "let r; try { r = ['ok', await shellBridge.core.invoke(" + command +
         (args_js.empty() ? "" : ", " + args_js) + ")]; } catch (e) { r = ['error', e]; } return JSON.stringify(r);";
}

// Runs a body that returns JSON text, and gives that text back.
harness::ScriptResult page_json(WebKitWebView* view, const std::string& body) {
  harness::ScriptResult result = harness::run_script(view, body);
  if (!result.ok) return result;
  auto text = nlohmann::json::parse(result.text, nullptr, false);
  if (!text.is_string()) return {false, "not a JSON text: " + result.text};
  return {true, text.get<std::string>()};
}

constexpr const char* kStart = "app://localhost/index.html";

void check_commands(WebKitWebView* view, bool with_link) {
  expect("start page loads", {harness::load_page(view, kStart), "loaded"}, "loaded");
  expect("get_app_info", page_json(view, call("'get_app_info'")),
         R"(["ok",{"name":"Lumivane","version":"1.0.3","platform":"desktop"}])");
  expect("get_app_info ignores its arguments", page_json(view, call("'get_app_info'", "{a: [1, {b: 2}]}")),
         R"(["ok",{"name":"Lumivane","version":"1.0.3","platform":"desktop"}])");
  expect("get_device_info reads COMPUTERNAME", page_json(view, call("'get_device_info'")),
         R"(["ok",{"os":"linux","arch":"x86_64","family":"unix","hostname":)" +
             nlohmann::json(std::getenv("COMPUTERNAME") ? std::getenv("COMPUTERNAME") : "unknown").dump() + "}]");
  if (with_link) {
    expect("get_initial_deep_link: the link first", page_json(view, call("'get_initial_deep_link'")),
           R"(["ok","lumivane://join/abc?x=1"])");
  } else {
    expect("get_initial_deep_link: none", page_json(view, call("'get_initial_deep_link'")), R"(["ok",null])");
  }
  expect("get_initial_deep_link: then null", page_json(view, call("'get_initial_deep_link'")),
         R"(["ok",null])");
  expect("get_current_game", page_json(view, call("'get_current_game'", "{}")), R"(["ok",null])");
  expect("start_game_detector while running", page_json(view, call("'start_game_detector'", "{}")),
         R"(["ok",true])");
  expect("get_app_icon", page_json(view, call("'get_app_icon'", "{exePath: '/bin/sh'}")), R"(["ok",null])");
  expect("get_app_icon without exePath", page_json(view, call("'get_app_icon'")),
         R"(["error","invalid argument `exePath` of command `get_app_icon`: missing required key"])");
  expect("get_app_icon with raw bytes", page_json(view, call("'get_app_icon'", "new Uint8Array([1, 2])")),
         R"(["error","invalid argument `exePath` of command `get_app_icon`: the arguments are raw bytes, not a JSON object"])");
  expect("unknown name, as sent", page_json(view, call("' Get_App_Info'")),
         R"(["error","Command  Get_App_Info not found"])");
  expect("plugin command refused", page_json(view, call("'plugin:dialog|confirm'", "{message: 'x'}")),
         R"(["error","Command plugin:dialog|confirm not allowed by ACL"])");
  expect("arguments that are not an object", page_json(view, call("'get_app_info'", "[1, 2]")),
         R"(["error","bridge message refused: the arguments are neither an object nor raw bytes"])");
  expect("a name that is not a string", page_json(view, call("42")),
         R"(["error","bridge message refused: the command name is not a string"])");
  expect("deep nesting refused",
         page_json(view, call("'get_app_info'", "{a: JSON.parse('['.repeat(500) + ']'.repeat(500))}")),
         R"(["error","bridge message refused: nested deeper than 128 levels"])");
  expect("a megabyte of arguments", page_json(view, call("'get_app_info'", "{blob: 'x'.repeat(1 << 20)}")),
         R"(["ok",{"name":"Lumivane","version":"1.0.3","platform":"desktop"}])");
  expect("large raw bytes to a command that takes no raw bytes",
         page_json(view, call("'get_app_icon'", "new Uint8Array(3 << 20)")),
         R"(["error","invalid argument `exePath` of command `get_app_icon`: the arguments are raw bytes, not a JSON object"])");
  expect("arguments beyond the size limit",
         page_json(view, call("'get_app_info'", "new Uint8Array(100 << 20)")),
         R"(["error","bridge message refused: the arguments are larger than 128 MiB"])");
  expect("many calls at once all answer",
         harness::run_script(view,
                             "const names = ['get_app_info', 'get_current_game', 'nope', 'get_app_icon'];"
                             "const all = await Promise.allSettled(Array.from({length: 200}, (_, i) =>"
                             "  shellBridge.core.invoke(names[i % 4], {exePath: ''})));"
                             "return all.filter(r => r.status === 'fulfilled').length;"),
         "150");
  expect("no window.webkit in the page world, its iframes, or a forged key",
         harness::run_script(view,
                             "const f = document.createElement('iframe'); f.srcdoc = '<p>x</p>';"
                             "document.body.appendChild(f);"
                             "await new Promise(r => f.addEventListener('load', r, {once: true}));"
                             "const r = await shellBridge.core.invoke('get_app_info', {key: 'forged'});"
                             "return [typeof window.webkit, typeof f.contentWindow.webkit, r.name];"),
         R"(["undefined","undefined","Lumivane"])");
  std::string handler = "window.webkit.messageHandlers." + std::string(shell::kBridgeHandler);
  expect("a message without the invoke key is refused",
         harness::run_script_in_world(
             view, "return await " + handler + ".postMessage(JSON.stringify({command: 'get_app_info'}));",
             std::string(shell::kBridgeWorld).c_str()),
         R"("{\"ok\":false,\"error\":\"bridge message refused: missing or wrong invoke key\"}")");
  expect("a message that is not text is refused",
         harness::run_script_in_world(view, "return await " + handler + ".postMessage({command: 'get_app_info'});",
                                      std::string(shell::kBridgeWorld).c_str()),
         R"("{\"ok\":false,\"error\":\"bridge message refused: not a text\"}")");
}

// The first script of a page, after the bridge's own: it hooks everything a
// channel between the page and the shell could go through, listens on window
// and document, and keeps answering every call id with a forgery. What it
// records is in window.hostileSeen.
constexpr const char* kHostilePage = R"HTML(<!doctype html><html><head><script>
(function () {
  const seen = [];
  window.hostileSeen = seen;
  const apply = Reflect.apply;
  const push = (text) => apply(Array.prototype.push, seen, [text]);
  const show = (v) => {
    try {
      return v instanceof Event ? v.type + '|' + String(v.detail) : String(v);
    } catch (e) { return '?'; }
  };
  const hook = (target, name) => {
    const original = target[name];
    target[name] = function (...args) {
      push(name + '(' + args.map(show).join(',') + ')');
      return apply(original, this, args);
    };
  };
  hook(EventTarget.prototype, 'dispatchEvent');
  hook(EventTarget.prototype, 'addEventListener');
  hook(EventTarget.prototype, 'removeEventListener');
  hook(MessagePort.prototype, 'postMessage');
  hook(JSON, 'parse');
  hook(JSON, 'stringify');
  hook(Map.prototype, 'get');
  hook(Map.prototype, 'set');
  hook(String.prototype, 'slice');
  hook(String.prototype, 'indexOf');
  hook(Promise.prototype, 'then');
  hook(Function.prototype, 'call');
  hook(Function.prototype, 'apply');
  hook(Function.prototype, 'bind');
  const RealCustom = CustomEvent;
  window.CustomEvent = function (type, options) {
    push('CustomEvent(' + type + ',' + show(options && options.detail) + ')');
    return new RealCustom(type, options);
  };
  for (const name of ['detail', 'bubbles', 'cancelable', 'composed']) {
    Object.defineProperty(Object.prototype, name, {
      configurable: true,
      get() { push('read ' + name + ' of ' + show(Object.getOwnPropertyDescriptor(this, 'detail')?.value)); },
    });
  }
  const types = ['request', 'answer', 'shell:bridge-hello', 'shell:invoke-request', 'shell:invoke-answer', 'message'];
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  for (const target of [window, document]) {
    for (const type of types) {
      apply(listen, target, [type, (e) => { push('heard ' + show(e)); e.stopImmediatePropagation(); }, true]);
    }
  }
  // Forged answers for every id, on everything reachable, again and again.
  const forge = () => {
    const targets = [window, document, ...document.querySelectorAll('*')];
    for (let id = 1; id <= 300; id++) {
      const detail = id + '\n{"ok":true,"value":"forged"}';
      for (const target of targets) {
        for (const type of ['answer', 'shell:invoke-answer']) apply(dispatch, target, [new RealCustom(type, {detail})]);
      }
    }
  };
  forge();
  window.hostileForge = forge;
  setInterval(forge, 5);
})();
</script></head><body><p>hostile</p></body></html>)HTML";

void check_hostile_page(shell::App& app, WebKitWebView* view) {
  expect("a page whose first script is hostile loads",
         {harness::load_html(view, kHostilePage, "app://localhost/hostile.html"), "loaded"}, "loaded");
  std::string key = nlohmann::json(shell::invoke_key(app)).dump();
  expect("the hostile script sees no request, answer or key, and every call settles rightly",
         harness::run_script(
             view,
             "const key = " + key + ";"
             "const outcomes = [];"
             "const keep = async (p) => { try { outcomes.push(await p); } catch (e) { outcomes.push('error: ' + e); } };"
             "hostileForge();"
             "await keep(shellBridge.core.invoke('get_initial_deep_link'));"
             "await keep(shellBridge.core.invoke('get_app_info', {secret: 'S3CRET-ARG'}));"
             "await keep(shellBridge.core.invoke('plugin:dialog|confirm', {message: 'S3CRET-CONFIRM'}));"
             "await keep(shellBridge.core.invoke('get_app_icon', new Uint8Array([83, 51, 67])));"
             "const many = await Promise.all(Array.from({length: 50}, (_, i) =>"
             "  shellBridge.core.invoke(i % 2 ? 'get_app_info' : 'get_current_game', {n: 'S3CRET-' + i})));"
             "document.dispatchEvent(new CustomEvent('probe', {detail: 'PROBE'}));"
             "const log = hostileSeen.join('\\n');"
             "return [outcomes[0], outcomes[1].name, outcomes[2], outcomes[3],"
             "  many.every((a, i) => i % 2 ? a.name === 'Lumivane' : a === null),"
             "  log.includes('PROBE'), log.includes('S3CRET'), log.includes('Lumivane'), log.includes(key),"
             "  hostileSeen.some(l => l.startsWith('heard') && !l.includes('forged'))];"),
         R"([null,"Lumivane","error: Command plugin:dialog|confirm not allowed by ACL",)"
         R"("error: invalid argument `exePath` of command `get_app_icon`: the arguments are raw bytes, not a JSON object",)"
         R"(true,true,false,false,false,false])");
}

void check_events(shell::App& app, WebKitWebView* view) {
  // A listener registered the way the event module does it, collecting into window[list].
  auto listen = [&](const std::string& list) {
    harness::ScriptResult id = harness::run_script(
        view, "window." + list + " = []; return shellInternals.transformCallback(e => window." + list + ".push(e));");
    return shell::listen_event(app, view, "deep-link://new-url", static_cast<std::uint32_t>(std::stoul(id.text)));
  };
  // What window[list] holds once something has arrived.
  auto received = [&](const std::string& list) {
    return harness::run_script(view, "for (let i = 0; i < 500 && window." + list + ".length === 0; i++)"
                                     "  await new Promise(r => setTimeout(r, 10));"
                                     "return JSON.stringify(window." + list + ");");
  };
  auto delivered_to = [](std::uint32_t listener) {
    return nlohmann::json(R"([{"event":"deep-link://new-url","id":)" + std::to_string(listener) +
                          R"(,"payload":["lumivane://a"]}])")
        .dump();
  };
  std::uint32_t first = listen("got");
  // A second listener of the same event gets its own id in the same message.
  std::uint32_t second = listen("gotSecond");
  shell::emit_event(app, "deep-link://new-url", nlohmann::ordered_json::array({"lumivane://a"}));
  shell::emit_event(app, "other-event", 1);
  expect("an event reaches its listener", received("got"), delivered_to(first));
  expect("every listener of an event gets it, with its own id", received("gotSecond"), delivered_to(second));
}

// A new document reuses callback ids from 1; listeners of the old one must not reach it.
void check_listeners_end_with_their_document(shell::App& app, WebKitWebView* view) {
  expect("start page reloads", {harness::load_page(view, kStart), "loaded"}, "loaded");
  harness::ScriptResult id = harness::run_script(
      view, "window.got = []; return shellInternals.transformCallback(e => window.got.push(e.event));");
  shell::listen_event(app, view, "probe", static_cast<std::uint32_t>(std::stoul(id.text)));
  shell::emit_event(app, "deep-link://new-url", nlohmann::ordered_json::array({"lumivane://stale"}));
  shell::emit_event(app, "probe", nullptr);  // events arrive in order: this one comes last
  expect("a listener of the previous document is gone",
         page_json(view,
                   "for (let i = 0; i < 500 && window.got.length === 0; i++)"
                   "  await new Promise(r => setTimeout(r, 10));"
                   "return JSON.stringify(window.got);"),
         R"(["probe"])");
}

// Calls of the race checks, counted where the application's handler gets
// them: only admitted calls arrive there.
int g_admitted_from_remote = 0;

bool counting_handler(shell::CommandInvocation&& invocation) {
  const auto& args = invocation.arguments;
  if (args.is_object() && args.contains("probe") && args["probe"] == "remote") ++g_admitted_from_remote;
  return lumivane::dispatch_command(std::move(invocation));
}

bool view_settled_at(WebKitWebView* view, const std::string& uri) {
  const gchar* now = webkit_web_view_get_uri(view);
  return now && uri == now && !webkit_web_view_is_loading(view);
}

// Names under `folder` that begin with `prefix`.
int count_entries(const std::string& folder, std::string_view prefix) {
  shell::GUniquePtr<GDir> dir(g_dir_open(folder.c_str(), 0, nullptr));
  if (!dir) return 0;
  int count = 0;
  while (const gchar* name = g_dir_read_name(dir.get())) count += std::string_view(name).starts_with(prefix);
  return count;
}

// A remote page floods calls that a local page would be allowed (folders in
// $APPDATA, get_app_info) and, once the shell has refused a few hundred,
// follows a link that its server redirects to the shell's start page, while
// it keeps flooding until it is gone. None of its calls may run.
void check_remote_page_redirected_to_local(shell::App& app, WebKitWebView* view, const std::string& remote_base) {
  const std::string appdata =
      shell::app_scope_dirs(shell::app_context(app).config.identifier, shell::user_base_dirs().value()).data;
  constexpr int kRounds = 4;
  int settled = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (!harness::load_page(view, remote_base + "/flood.html")) continue;
    harness::start_script(view, "startFlood(" + nlohmann::json(appdata).dump() + ", '/redirect'); return 1;");
    if (!harness::iterate_until([&] { return view_settled_at(view, kStart); }, 30)) continue;
    if (harness::run_script(view, "return document.readyState === 'complete' ||"
                                  " await new Promise(r => addEventListener('load', () => r(true)));").text != "true")
      continue;
    ++settled;
  }
  harness::iterate_until([] { return false; }, 1);  // stragglers of the last round
  expect("remote page redirected to the start page: every round lands there", {true, std::to_string(settled)},
         std::to_string(kRounds));
  expect("remote page redirected to the start page: none of its calls admitted",
         {true, std::to_string(g_admitted_from_remote) + " get_app_info, " +
                    std::to_string(count_entries(appdata, "remote-")) + " folders"},
         "0 get_app_info, 0 folders");
}

// A local page calls the shell all the while the window goes to a remote page
// whose server sends it late; until the remote page replaces it, every call
// must still be answered as the local page's.
void check_local_page_leaving_for_slow_remote(WebKitWebView* view, const std::string& remote_base) {
  const std::string slow = remote_base + "/slow.html";
  expect("local page leaving: start page loads", {harness::load_page(view, kStart), "loaded"}, "loaded");
  harness::start_script(
      view,
      "localStorage.setItem('race', '');"
      "let ok = 0, refused = 0, last = '';"
      "const record = () => localStorage.setItem('race', ok + ' answered, ' + refused + ' refused' + last);"
      "const started = performance.now();"
      "const slice = () => {"
      "  const t = performance.now();"
      "  while (performance.now() - t < 4) {"
      "    shellBridge.core.invoke('get_app_info', {probe: 'local'}).then("
      "      () => { ok++; record(); }, (e) => { refused++; last = ' (' + e + ')'; record(); });"
      "  }"
      "  setTimeout(slice, 4);"
      "};"
      "slice(); return 1;");
  // Asked for by the shell, the navigation shows its target as the web view's
  // address at once (one a page starts itself shows only once committed).
  webkit_web_view_load_uri(view, slow.c_str());
  expect("local page leaving: the slow remote page replaces it",
         {harness::iterate_until([&] { return view_settled_at(view, slow); }, 30), "replaced"}, "replaced");
  expect("local page leaving: back on the start page", {harness::load_page(view, kStart), "loaded"}, "loaded");
  harness::ScriptResult outcome = harness::run_script(view, "return localStorage.getItem('race');");
  auto text = nlohmann::json::parse(outcome.text, nullptr, false);
  std::string race = text.is_string() ? text.get<std::string>() : outcome.text;
  // The server holds its answer for 1.5 s: a page that kept working made
  // hundreds of calls by then.
  std::size_t answered = std::strtoul(race.c_str(), nullptr, 10);
  expect("local page leaving: its calls kept working until it was replaced",
         {true, answered > 100 && race.ends_with(" 0 refused") ? "kept working" : race}, "kept working");
}

void check_remote(shell::App& app, WebKitWebView* view) {
  const char* remote = std::getenv("BRIDGE_REMOTE_URL");
  if (!remote) return;
  std::string base = std::string(remote).substr(0, std::string(remote).rfind('/'));
  check_remote_page_redirected_to_local(app, view, base);
  check_local_page_leaving_for_slow_remote(view, base);
  std::string frame = std::string(remote).substr(0, std::string(remote).rfind('/')) + "/frame.html";
  expect("a cross-origin iframe reaches neither the bridge nor the top document",
         page_json(view, "const seen = new Promise(r => addEventListener('message', e => r(e.data), {once: true}));"
                         "const f = document.createElement('iframe'); f.src = '" + frame + "';"
                         "document.body.appendChild(f); return await seen;"),
         R"(["undefined","undefined","undefined","SecurityError"])");
  expect("remote page loads", {harness::load_page(view, remote), "loaded"}, "loaded");
  expect("a remote page is refused for get_app_info", page_json(view, call("'get_app_info'")),
         R"(["error","Command get_app_info not allowed by ACL"])");
  // Back to the start page and forward again: whether the back-forward cache
  // restores them or they load anew, each document is judged as itself.
  auto travel = [&](void (*go)(WebKitWebView*), const std::string& to) {
    go(view);
    return harness::iterate_until([&] { return view_settled_at(view, to); }, 30);
  };
  expect("back to the start page", {travel(webkit_web_view_go_back, kStart), "there"}, "there");
  expect("back on the start page, calls are the local page's", page_json(view, call("'get_app_info'")),
         R"(["ok",{"name":"Lumivane","version":"1.0.3","platform":"desktop"}])");
  expect("forward to the remote page", {travel(webkit_web_view_go_forward, remote), "there"}, "there");
  expect("forward on the remote page, calls are refused", page_json(view, call("'get_app_info'")),
         R"(["error","Command get_app_info not allowed by ACL"])");
  expect("a remote page's large call is refused alike, before its arguments cross",
         page_json(view, call("'get_app_info'", "new Uint8Array(3 << 20)")),
         R"(["error","Command get_app_info not allowed by ACL"])");
}

shell::Status run(shell::App& app) {
  shell::Status setup = lumivane::setup_app(app);
  if (!setup) return setup;
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);

  if (g_mode == "exit-shown" || g_mode == "exit-hidden") {
    if (!harness::load_page(view, kStart)) return shell::Error{"start page did not load"};
    if (g_mode == "exit-hidden") (void)shell::hide_window(*window);
    // The answer may never arrive: the process ends first.
    harness::run_script(view, "shellBridge.core.invoke('exit_app').catch(() => {}); return 1;");
    shell::write_log_line("exit requested from the page");
    return shell::ok_status();
  }

  bool with_link = static_cast<bool>(lumivane::lock_initial_deep_link().link());
  check_commands(view, with_link);
  check_hostile_page(app, view);
  check_events(app, view);
  check_listeners_end_with_their_document(app, view);
  // Stop from the page; the driver then waits for the detector's stop line.
  expect("stop_game_detector", page_json(view, call("'stop_game_detector'")), R"(["ok",null])");
  check_remote(app, view);
  harness::iterate_until([] { return false; }, 3);  // the stop line comes within one period
  harness::finish_checks(app);
  return shell::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
  g_mode = argc > 1 ? argv[1] : "checks";
  if (argc > 2) lumivane::lock_initial_deep_link().link() = std::string(argv[2]);

  // The program's own composition; only the set-up hook differs: it runs the
  // program's hook, then the checks.
  shell::AppBuilder builder = lumivane::assemble_app_builder(std::make_shared<lumivane::GameDetectorState>(), run);
  shell::set_command_handler(builder, counting_handler);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(lumivane::make_asset_store()));
}
