// Page-side checks in the real web view of the shell, against the fixture
// front end in pages/: the bridge objects in top frames and not in iframes,
// the module scripts' guards, and what the asset scheme serves.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/asset_tables.h"
#include "lumivane/context.h"
#include "checks.h"
#include "page_driver.h"
#include "shell/acl/scope_dirs.h"
#include "run_harness_app.h"
#include "shell/app/webview.h"
#include "shell/composition/new_app_builder.h"
#include "shell/context/app_context.h"

namespace {

using harness::expect;

void expect_true(const std::string& name, bool value, const std::string& detail = "") {
  expect(name, {true, value ? "true" : "false"}, value ? "true" : detail);
}

constexpr const char* kIndex = "app://localhost/index.html";

void check_top_frame_bridge(WebKitWebView* view) {
  expect_true("index.html loads", harness::load_page(view, kIndex));
  expect("shellBridge exists in the top frame", harness::run_script(view, "return typeof window.shellBridge;"),
         "\"object\"");
  expect("shellBridge exists before the page's first script",
         harness::run_script(view, "return window.inlineSawBridge;"), "\"object\"");
  expect("core and event members; no top-level invoke",
         harness::run_script(view,
                             "return [typeof shellBridge.core.invoke, typeof shellBridge.event.listen,"
                             " shellBridge.invoke === undefined];"),
         "[\"function\",\"function\",true]");
  expect("no bridge in a same-origin iframe",
         harness::run_script(view,
                             "const f = document.getElementById('same-origin');"
                             "if (f.contentDocument.readyState !== 'complete')"
                             "  await new Promise(r => f.addEventListener('load', r, {once: true}));"
                             "return [f.contentDocument.title, typeof f.contentWindow.shellBridge,"
                             " typeof f.contentWindow.shellInternals];"),
         "[\"Fixture frame\",\"undefined\",\"undefined\"]");
  expect("clipboardManager is neither enumerable nor replaceable",
         harness::run_script(
             view,
             "const before = shellBridge.clipboardManager;"
             "const d = Object.getOwnPropertyDescriptor(shellBridge, 'clipboardManager');"
             "const listed = Object.keys(shellBridge).includes('clipboardManager') ||"
             "  (() => { for (const k in shellBridge) if (k === 'clipboardManager') return true; return false; })();"
             "shellBridge.clipboardManager = 1; delete shellBridge.clipboardManager;"
             "let strictThrows = false;"
             "try { (function () { 'use strict'; shellBridge.clipboardManager = 2; })(); }"
             "catch (e) { strictThrows = e instanceof TypeError; }"
             "let redefineThrows = false;"
             "try { Object.defineProperty(shellBridge, 'clipboardManager', {value: 3}); }"
             "catch (e) { redefineThrows = e instanceof TypeError; }"
             "return [listed, d.enumerable, d.writable === true || d.set !== undefined, d.configurable,"
             " shellBridge.clipboardManager === before, typeof before.writeText, strictThrows, redefineThrows];"),
         "[false,false,false,false,true,\"function\",true,true]");
}

void check_origin_features(WebKitWebView* view) {
  expect("module scripts run", harness::run_script(view, "return window.moduleAnswer;"), "42");
  expect("dark theme reaches the page",
         harness::run_script(view, "return matchMedia('(prefers-color-scheme: dark)').matches;"), "true");
  expect("fetch: status, content type, no CSP header",
         harness::run_script(view,
                             "const r = await fetch('/data.json');"
                             "return [r.status, (r.headers.get('content-type') || '').split(';')[0],"
                             " await r.json(), r.headers.get('content-security-policy')];"),
         "[200,\"application/json\",{\"fixture\":true},null]");
  expect("local storage",
         harness::run_script(view, "localStorage.setItem('k', 'v'); return localStorage.getItem('k');"),
         "\"v\"");
  expect("IndexedDB",
         harness::run_script(view,
                             "return await new Promise((resolve, reject) => {"
                             "  const q = indexedDB.open('fixture', 1);"
                             "  q.onupgradeneeded = () => q.result.createObjectStore('s');"
                             "  q.onsuccess = () => { q.result.close(); resolve('opened'); };"
                             "  q.onerror = () => reject(q.error); });"),
         "\"opened\"");
}

void check_module_scripts_without_bridge(WebKitWebView* view, const shell::AppContext& context) {
  nlohmann::json sources = nlohmann::json::array();
  const auto& scripts = *context.global_api_scripts;
  for (std::size_t i = 1; i < scripts.size(); ++i) sources.push_back(std::string(scripts[i]));
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "sources", g_variant_new_string(sources.dump().c_str()));
  expect("module scripts without shellBridge do nothing and throw nothing",
         harness::run_script(view,
                             "const f = document.getElementById('same-origin');"
                             "const w = f.contentWindow; const errors = [];"
                             "const keysBefore = Object.getOwnPropertyNames(w).length;"
                             "w.addEventListener('error', e => errors.push(String(e.message)));"
                             "const alertBefore = w.alert;"
                             "for (const source of JSON.parse(sources)) {"
                             "  const s = f.contentDocument.createElement('script');"
                             "  s.textContent = source; f.contentDocument.head.appendChild(s); }"
                             "return [errors, typeof w.shellBridge, w.alert === alertBefore,"
                             " Object.getOwnPropertyNames(w).length - keysBefore];",
                             g_variant_builder_end(&arguments)),
         "[[],\"undefined\",true,0]");
}

void check_start_page_fallbacks(WebKitWebView* view) {
  // The host in any case, and a stray "%" anywhere in the address, still
  // reach the serving rule.
  for (const char* uri : {"app://localhost/", "app://localhost", "app://localhost/home", "app://LocalHost/",
                          "app://localhost/%zz", "app://localhost/index.html?q=100%",
                          "app://localhost/index.html#50%"}) {
    bool loaded = harness::load_page(view, uri);
    expect(std::string("start page served for ") + uri,
           loaded ? harness::run_script(view, "return document.title;")
                  : harness::ScriptResult{false, "load failed"},
           "\"Fixture start\"");
  }
  for (const char* uri : {"app://localhost:8123/index.html", "app://user@localhost/index.html"}) {
    expect_true(std::string("nothing is served for ") + uri, !harness::load_page(view, uri), "it loaded");
  }
  expect("a missing script is answered with the start page",
         harness::run_script(view,
                             "const r = await fetch('/js/missing.js');"
                             "return (await r.text()).includes('<title>Fixture start</title>');"),
         "true");
}

void check_data_folder(const shell::AppContext& context) {
  std::string folder =
      shell::web_engine_dir(shell::app_scope_dirs(context.config.identifier, shell::user_base_dirs().value()));
  bool exists = harness::iterate_until([&] { return g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR); }, 20);
  expect_true("web data kept under the identifier's data folder", exists, folder + " missing");
}

shell::Status run_checks(shell::App& app) {
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);
  const shell::AppContext& context = shell::app_context(app);
  check_top_frame_bridge(view);
  check_origin_features(view);
  check_module_scripts_without_bridge(view, context);
  check_data_folder(context);
  check_start_page_fallbacks(view);
  harness::finish_checks(app);
  return shell::ok_status();
}

}  // namespace

int main() {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::set_setup_hook(builder, run_checks);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(harness::make_asset_store()));
}
