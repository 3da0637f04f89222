// Round trip of get_app_info from the start page through the whole bridge
// (page world → relay → handler → router → dispatch_command → answer), against
// a bare echo handler registered in the same web view and world, measured in
// the same run, in alternating batches. Prints per-call medians and ratios.
//
// Needs a display: tests/integration/in-session build/.../bridge_bench [calls] [batch]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "page_driver.h"
#include "run_harness_app.h"
#include <nlohmann/json.hpp>

#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/bridge/relay_script.h"
#include "shell/composition/new_app_builder.h"
#include "src/commands/commands.h"
#include "src/game_detector/state.h"

namespace {

int g_calls = 10000;
int g_batch = 500;

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

// Microseconds per call of `body`'s loop, run in `world` (nullptr: the page's).
double time_round(WebKitWebView* view, const std::string& invocation, const char* world) {
  std::string body = "const n = " + std::to_string(g_calls) + "; const t0 = performance.now();"
                     "for (let i = 0; i < n; i++) await " + invocation + ";"
                     "return (performance.now() - t0) * 1000 / n;";
  auto call = harness::start_script(view, body, nullptr, world);
  // Blocking iterations: polling with sleeps would add to every call.
  while (!call->done) g_main_context_iteration(nullptr, TRUE);
  if (!call->result.ok) {
    std::fprintf(stderr, "round failed: %s\n", call->result.text.c_str());
    return -1;
  }
  auto value = nlohmann::json::parse(call->result.text, nullptr, false);
  return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

shell::Status run(shell::App& app) {
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);
  WebKitUserContentManager* manager = shell::window_content_manager(*window);
  std::string world(shell::kBridgeWorld);
  g_signal_connect(manager, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", world.c_str());
  if (!harness::load_page(view, "app://localhost/index.html")) return shell::Error{"start page did not load"};

  // Both carry the same JSON text; both run to completion one call at a time.
  const std::string echo = "window.webkit.messageHandlers.echo.postMessage('{\"command\":\"get_app_info\",\"args\":{}}')";
  const std::string bridge = "shellBridge.core.invoke('get_app_info')";
  // Alternating batches, so drift in the machine's load hits both alike.
  const int batches = std::max(1, g_calls / g_batch);
  int saved = g_calls;
  g_calls = g_batch;
  time_round(view, echo, world.c_str());  // warm-up
  time_round(view, bridge, nullptr);
  // Breakdown: the same message posted straight to the shell's handler from
  // its world, without the page-side events.
  std::string key_json = nlohmann::json(nlohmann::json(shell::invoke_key(app)).dump()).dump();
  std::string direct = "window.webkit.messageHandlers." + std::string(shell::kBridgeHandler) +
                       ".postMessage('{\"key\":' + " + key_json + " + ',\"command\":\"get_app_info\",\"args\":{}}')";
  std::vector<double> echo_times, bridge_times, direct_times, ratios;
  for (int r = 0; r < batches; ++r) {
    echo_times.push_back(time_round(view, echo, world.c_str()));
    bridge_times.push_back(time_round(view, bridge, nullptr));
    direct_times.push_back(time_round(view, direct, world.c_str()));
    ratios.push_back(bridge_times.back() / echo_times.back());
  }
  double e = median(echo_times), b = median(bridge_times);
  std::printf("%d calls each, in %d alternating batches of %d: median echo %.1f us/call, get_app_info %.1f us/call;\n"
              "ratio of medians %.3f, median of batch ratios %.3f (goal <= 1.3)\n",
              saved, batches, g_batch, e, b, b / e, median(ratios));
  std::printf("breakdown: the shell's handler posted to directly (no page-side events): %.1f us/call\n",
              median(direct_times));
  std::fflush(stdout);
  shell::request_exit(app, 0);
  return shell::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_calls = std::atoi(argv[1]);
  if (argc > 2) g_batch = std::max(1, std::atoi(argv[2]));
  shell::AppBuilder builder = shell::new_app_builder();
  shell::manage_state(builder, std::make_shared<lumivane::GameDetectorState>());
  shell::set_command_handler(builder, lumivane::dispatch_command);
  shell::set_setup_hook(builder, run);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(lumivane::make_asset_store()));
}
