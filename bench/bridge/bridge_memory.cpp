// Peak memory growth of the program's own process for one large call: a
// 30,000,000-byte typed array from a remote page (refused) and 60,000,000 raw
// bytes from a local page to a command that admits them (decoded). The peak
// is the process's high-water mark, reset just before each call.
//
// Needs a display: tests/integration/in-session build/.../bridge_memory
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "page_driver.h"
#include "run_harness_app.h"

#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/composition/new_app_builder.h"
#include "src/commands/commands.h"
#include "src/game_detector/state.h"

namespace {

// A field of /proc/self/status in kB.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Makes the typed array, then times the call alone; reports the page's view
// of it and the program's peak growth.
void measure(WebKitWebView* view, const char* label, const char* bytes) {
  harness::run_script(view, std::string("window.big = new Uint8Array(") + bytes + "); return 1;");
  reset_peak();
  long before = status_kb("VmRSS");
  harness::ScriptResult result = harness::run_script(
      view,
      "const t0 = performance.now(); let outcome;"
      "try { await shellBridge.core.invoke('get_app_info', window.big); outcome = 'answered'; }"
      "catch (e) { outcome = String(e); }"
      "return outcome + ' in ' + Math.round(performance.now() - t0) + ' ms';",
      nullptr, 120);
  long peak = status_kb("VmHWM");
  std::printf("%s (%s bytes): %s; peak RSS growth %.1f MB\n", label, bytes, result.text.c_str(),
              (peak - before) / 1024.0);
  harness::run_script(view, "window.big = null; return 1;");
}

shell::Status run(shell::App& app) {
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);

  // The bridge scripts run in every top-level document; this one is remote.
  if (!harness::load_html(view, "<p>remote</p>", "http://127.0.0.1:9/remote.html"))
    return shell::Error{"remote page did not load"};
  measure(view, "remote page, refused", "30000000");
  if (!harness::load_page(view, "app://localhost/index.html")) return shell::Error{"start page did not load"};
  measure(view, "local page, admitted", "60000000");
  std::fflush(stdout);
  shell::request_exit(app, 0);
  return shell::ok_status();
}

}  // namespace

int main() {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::manage_state(builder, std::make_shared<lumivane::GameDetectorState>());
  shell::set_command_handler(builder, lumivane::dispatch_command);
  shell::set_setup_hook(builder, run);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(lumivane::make_asset_store()));
}
