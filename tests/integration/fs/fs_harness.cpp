// The desktop client as the real program composes it, with the fs module
// driven from its start page in the real web view:
//
//   fs_harness engine-data   the page fills every kind of web storage and the
//                            engine's caches ($FS_TEST_HTTP is a local web
//                            server), then lists and reads what it can
//   fs_harness race          reads, listings and folder creation while a
//                            folder in the scope is swapped for a link
//   fs_harness dirs          prints the scope's folders ("dirs: " and JSON)
//
// Exits 0 when every check passes.
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "checks.h"
#include "page_driver.h"
#include "run_harness_app.h"
#include "shell/acl/scope_dirs.h"
#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/base/log_line.h"
#include "shell/context/app_context.h"
#include "src/app/app_builder.h"
#include "src/tray/tray.h"

namespace {

namespace fs = std::filesystem;
using harness::expect;
using harness::report;
using Json = nlohmann::json;

std::string g_mode;

std::string js(const Json& value) { return value.dump(); }

// Runs a page script whose result is serialised in the page (JSON.stringify
// of `result`), and gives that JSON text back.
harness::ScriptResult page_json(WebKitWebView* view, const std::string& body, GVariant* arguments,
                                int timeout_seconds = 30) {
  harness::ScriptResult got = harness::run_script(
      view, "const result = await (async () => {" + body + "})(); return JSON.stringify(result);", arguments,
      timeout_seconds);
  if (!got.ok) return got;
  Json text = Json::parse(got.text, nullptr, false);
  if (!text.is_string()) return {false, "not a JSON text: " + got.text};
  return {true, text.get<std::string>()};
}

shell::ScopeDirs scope_dirs(shell::App& app) {
  return shell::app_scope_dirs(shell::app_context(app).config.identifier, shell::user_base_dirs().value());
}

// Every file and folder below `root`, as absolute paths.
std::vector<std::string> everything_below(const std::string& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    found.push_back(it->path().string());
  return found;
}

bool inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder + "/");
}

// The page fills local and session storage, IndexedDB and the Cache API,
// fetches cacheable responses (one readable, one opaque), asks for the media
// devices (their id salts), and frames a page of the web server that does the
// same under its own origin and registers a service worker.
constexpr const char* kFillStorage = R"JS(
const done = [];
localStorage.setItem('theme', 'purple'); sessionStorage.setItem('tab', '1'); done.push('web storage');
await new Promise((resolve, reject) => {
  const open = indexedDB.open('ChatMediaDB', 2);
  open.onupgradeneeded = () => open.result.createObjectStore('media');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const t = open.result.transaction('media', 'readwrite');
    t.objectStore('media').put('blob', 'key');
    t.oncomplete = resolve; t.onerror = () => reject(t.error);
  };
});
done.push('indexeddb');
await (await caches.open('assets')).put(server + '/put-by-page', new Response('kept by the Cache API'));
done.push('cache storage');
done.push((await (await fetch(server + '/data.json')).json()).secret);
await fetch(server + '/opaque.json', {mode: 'no-cors'}); done.push('opaque');
await navigator.mediaDevices.enumerateDevices(); done.push('media devices');
const framed = new Promise(resolve => addEventListener('message', e => resolve(e.data), {once: true}));
const frame = document.createElement('iframe');
frame.src = server + '/page.html'; document.body.appendChild(frame);
done.push(await framed);
return done;
)JS";

// Lists every folder below each of `roots` from the page, links not followed.
constexpr const char* kListAll = R"JS(
const listed = [];
async function walk(folder) {
  for (const entry of await shellBridge.fs.readDir(folder)) {
    const path = folder + '/' + entry.name;
    listed.push(path);
    if (entry.isDirectory && !entry.isSymlink) await walk(path);
  }
}
for (const root of JSON.parse(roots)) await walk(root);
return listed;
)JS";

constexpr const char* kReadEach = R"JS(
const read = [], other = [];
for (const path of JSON.parse(paths)) {
  try { await shellBridge.fs.readFile(path); read.push(path); }
  catch (e) { if (!String(e).startsWith('forbidden path: ')) other.push(String(e)); }
}
return [read, other];
)JS";

GVariant* text_arguments(std::initializer_list<std::pair<const char*, std::string>> values) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [name, value] : values) g_variant_builder_add(&builder, "{sv}", name, g_variant_new_string(value.c_str()));
  return g_variant_builder_end(&builder);
}

void check_engine_data(shell::App& app, WebKitWebView* view) {
  const char* server = std::getenv("FS_TEST_HTTP");
  if (!server) return report("FS_TEST_HTTP names the web server", false, "unset");
  const shell::ScopeDirs dirs = scope_dirs(app);
  const std::string engine = shell::web_engine_dir(dirs);
  // The application's folders all exist, as an application makes them.
  for (const std::string& folder : {dirs.config, dirs.data, dirs.cache, dirs.log}) fs::create_directories(folder);
  fs::create_directories(dirs.data + "/notes");
  std::ofstream(dirs.data + "/notes/today.txt") << "the page's own file";

  expect("the page uses every kind of storage",
         page_json(view, kFillStorage, text_arguments({{"server", server}})),
         R"(["web storage","indexeddb","cache storage","cached response body","opaque","media devices",)"
         R"("framed: web storage,indexeddb,cache storage,service worker,cached response body"])");

  // The engine writes some of it later (the disk cache, for one); wait until
  // every kind is on disk.
  const char* kinds[] = {"/WebKitCache/", "/CacheStorage/", "/localstorage/", "/databases/indexeddb/",
                         "/serviceworkers/", "/deviceidhashsalts/", "/hsts-storage.sqlite"};
  std::vector<std::string> engine_files;
  auto all_kinds_written = [&] {
    engine_files = everything_below(engine);
    for (const char* kind : kinds) {
      bool seen = false;
      for (const std::string& path : engine_files) seen = seen || path.find(kind) != std::string::npos;
      if (!seen) return false;
    }
    // The disk cache keeps response bodies under Records/.../Resource/.
    for (const std::string& path : engine_files)
      if (path.find("/WebKitCache/") != std::string::npos && path.find("/Resource/") != std::string::npos)
        return true;
    return false;
  };
  report("the engine wrote every kind of data into its folder", harness::iterate_until(all_kinds_written, 60),
         "found:\n" + Json(engine_files).dump(1));

  // Nothing of the engine's lies anywhere else in the application's folders.
  std::vector<std::string> stray;
  for (const std::string& root : {dirs.config, dirs.data, dirs.local_data, dirs.cache, dirs.log})
    for (const std::string& path : everything_below(root))
      if (!inside(path, engine) && !inside(path, dirs.data + "/notes") && path != dirs.log) stray.push_back(path);
  report("nothing outside the engine's folder in the application's folders", stray.empty(), Json(stray).dump(1));

  harness::ScriptResult listed = page_json(
      view, kListAll,
      text_arguments({{"roots", js({dirs.config, dirs.data, dirs.local_data, dirs.cache, dirs.log})}}), 120);
  std::vector<std::string> shown;
  if (listed.ok) shown = Json::parse(listed.text).get<std::vector<std::string>>();
  std::vector<std::string> engine_listed;
  for (const std::string& path : shown)
    if (inside(path, engine)) engine_listed.push_back(path);
  report("recursive listings of every admitted folder run", listed.ok, listed.text);
  report("they list the page's own file", std::find(shown.begin(), shown.end(), dirs.data + "/notes/today.txt") != shown.end(),
         listed.text);
  report("they list no file of the engine", engine_listed.empty(), Json(engine_listed).dump(1));

  std::vector<std::string> files;
  for (const std::string& path : engine_files)
    if (fs::is_regular_file(path)) files.push_back(path);
  expect("every engine file on disk is refused to read_file",
         page_json(view, kReadEach, text_arguments({{"paths", js(files)}}), 120),
         "[[],[]]");
  shell::write_log_line("engine files tried: " + std::to_string(files.size()));
}

// Exchanges a folder of the scope with a link to a folder outside it, as
// fast as it can, until stopped.
class Swapper {
 public:
  Swapper(std::string a, std::string b) : thread_([this, a = std::move(a), b = std::move(b)] {
      while (!stop_) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

constexpr const char* kRace = R"JS(
const fs = shellBridge.fs;
const count = {inside: 0, outside: 0, refused: 0, other: []};
const note = e => String(e).startsWith('forbidden path: ') ? count.refused++ : count.other.push(String(e));
const work = [];
for (let i = 0; i < 3000; i++) work.push(() => fs.readTextFile(box + '/notes.txt')
  .then(t => t === 'inside' ? count.inside++ : count.outside++, note));
for (let i = 0; i < 1000; i++) work.push(() => fs.readDir(box).then(entries => {
  const names = entries.map(e => e.name);
  names.includes('secret.txt') ? count.outside++ : names.includes('notes.txt') ? count.inside++ : count.other.push(names.join());
}, note));
for (let i = 0; i < 1000; i++) work.push(() => fs.mkdir(box + '/made-' + i, {recursive: true}).then(() => count.inside++, note));
for (let i = 0; i < work.length; i += 32) await Promise.all(work.slice(i, i + 32).map(f => f()));
count.other = count.other.slice(0, 5);
return count;
)JS";

void check_race(shell::App& app, WebKitWebView* view) {
  const shell::ScopeDirs dirs = scope_dirs(app);
  const fs::path race = fs::path(dirs.data) / "race";
  const fs::path outside = fs::path(shell::user_base_dirs().value().home) / "outside";
  fs::create_directories(race / "box");
  fs::create_directories(outside);
  std::ofstream(race / "box" / "notes.txt") << "inside";
  std::ofstream(outside / "notes.txt") << "OUTSIDE";
  std::ofstream(outside / "secret.txt") << "OUTSIDE";
  fs::create_symlink(outside, race / "swap");

  harness::ScriptResult got;
  {
    Swapper swapper((race / "box").string(), (race / "swap").string());
    got = page_json(view, kRace, text_arguments({{"box", (race / "box").string()}}), 240);
  }
  report("the race ran", got.ok, got.text);
  if (!got.ok) return;
  const Json count = Json::parse(got.text);
  shell::write_log_line("race: " + count.dump());
  report("no read, listing or folder reached outside the scope", count["outside"] == 0, count.dump());
  report("a link met is refused with the scope's text, nothing else fails", count["other"].empty(), count.dump());
  report("the swap landed (some refused) and the folder still worked (some inside)",
         count["refused"] > 0 && count["inside"] > 0, count.dump());
  std::vector<std::string> made;
  for (const std::string& path : everything_below(outside.string()))
    if (fs::path(path).filename() != "notes.txt" && fs::path(path).filename() != "secret.txt") made.push_back(path);
  report("no folder was made outside", made.empty(), Json(made).dump(1));
}

constexpr const char* kDirs = R"JS(
const resolve = n => shellBridge.core.invoke('plugin:path|resolve_directory', {directory: n});
const dirs = {config: await resolve(13), data: await resolve(14), localData: await resolve(15),
              cache: await resolve(16), log: await resolve(17), home: await resolve(21)};
await shellBridge.fs.mkdir(dirs.data + '/made-by-page', {recursive: true});
dirs.madeByPage = await shellBridge.fs.exists(dirs.data + '/made-by-page');
return dirs;
)JS";

void print_dirs(shell::App& app, WebKitWebView* view) {
  harness::ScriptResult got = page_json(view, kDirs, nullptr);
  report("the page reads the scope's folders and works in them", got.ok, got.text);
  if (!got.ok) return;
  Json dirs = Json::parse(got.text);
  const std::string engine = shell::web_engine_dir(scope_dirs(app));
  dirs["engine"] = engine;
  dirs["engineExists"] = harness::iterate_until([&] { return fs::is_directory(engine); }, 20);
  shell::write_log_line("dirs: " + dirs.dump());
}

shell::Status run(shell::App& app) {
  shell::Status setup = lumivane::setup_app(app);
  if (!setup) return setup;
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);
  report("start page loads", harness::load_page(view, "app://localhost/index.html"), "did not load");
  // The bridge is there from the document's start; say so if it is not.
  expect("the page has the bridge", harness::run_script(view, "return typeof shellBridge;"), R"("object")");
  if (g_mode == "engine-data") {
    check_engine_data(app, view);
  } else if (g_mode == "race") {
    check_race(app, view);
  } else if (g_mode == "dirs") {
    print_dirs(app, view);
  } else {
    report("a known mode", false, g_mode);
  }
  harness::finish_checks(app);
  return shell::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
  g_mode = argc > 1 ? argv[1] : "";
  shell::AppBuilder builder = lumivane::assemble_app_builder(std::make_shared<lumivane::GameDetectorState>(), run);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(lumivane::make_asset_store()));
}
