// Round trips from the start page through the whole bridge (page world →
// relay → handler → router → dispatch_command → answer), against a bare echo
// handler registered in the same web view and world, measured in the same run,
// in alternating batches: get_app_info one at a time and 50 in flight,
// get_current_game and get_app_icon one at a time. Prints per-call medians and
// ratios, and the two candidate private channels side by side.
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
constexpr double kShortestBatchUs = 100'000;

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

// Microseconds per call of `rounds` rounds of `round_js` (an expression that
// makes `per_round` calls), run in `world` (nullptr: the page's).
double time_round(WebKitWebView* view, const std::string& round_js, int rounds, int per_round, const char* world) {
  std::string body = "const n = " + std::to_string(rounds) + "; const t0 = performance.now();"
                     "for (let i = 0; i < n; i++) await " + round_js + ";"
                     "return (performance.now() - t0) * 1000 / (n * " + std::to_string(per_round) + ");";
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

struct Case {
  const char* name;
  std::string command;
  std::string args_js;  // the arguments as the page passes them
  int in_flight;        // calls awaited together
  double goal;          // the highest ratio to the echo that is acceptable
};

// `call_js` made `in_flight` times at once and awaited together.
std::string round_of(const std::string& call_js, int in_flight) {
  if (in_flight == 1) return call_js;
  return "Promise.all(Array.from({length: " + std::to_string(in_flight) + "}, () => " + call_js + "))";
}

void run_case(WebKitWebView* view, const Case& c, const char* world) {
  // The echo carries a text of the same shape and size as the bridge's message.
  std::string message = std::string(64, 'k') + "\\napp://localhost/index.html\\n\"" + c.command + "\"\\n" +
                        (c.args_js == "{}" ? "{}" : R"({\"exePath\":\"/bin/sh\"})");
  std::string echo = round_of("window.webkit.messageHandlers.echo.postMessage('" + message + "')", c.in_flight);
  std::string bridge = round_of("shellBridge.core.invoke('" + c.command + "', " + c.args_js + ")", c.in_flight);
  const int batches = std::max(1, g_calls / g_batch);
  int rounds = std::max(1, g_batch / c.in_flight);
  double warm_echo = time_round(view, echo, rounds, c.in_flight, world);  // warm-up
  time_round(view, bridge, rounds, c.in_flight, nullptr);
  // The page's clock moves in steps of a millisecond: a batch must last much
  // longer than that, or the steps decide the ratio.
  if (warm_echo > 0) rounds = std::max(rounds, static_cast<int>(kShortestBatchUs / (warm_echo * c.in_flight)) + 1);
  // Alternating batches, so drift in the machine's load hits both alike.
  std::vector<double> echo_times, bridge_times, ratios;
  for (int r = 0; r < batches; ++r) {
    echo_times.push_back(time_round(view, echo, rounds, c.in_flight, world));
    bridge_times.push_back(time_round(view, bridge, rounds, c.in_flight, nullptr));
    ratios.push_back(bridge_times.back() / echo_times.back());
  }
  double e = median(echo_times), b = median(bridge_times);
  std::printf("%-34s echo %6.1f us/call, bridge %6.1f us/call: ratio of medians %.3f, median batch ratio %.3f "
              "(goal <= %.2f)\n",
              c.name, e, b, b / e, median(ratios), c.goal);
  std::fflush(stdout);
}

// The two ways a private channel between two scripts can carry a round trip,
// measured side by side in one world: events on a node that is in no
// document (synchronous), and a MessageChannel (a task per hop).
void compare_channels(WebKitWebView* view) {
  std::string body =
      "const n = 5000;"
      "const node = document.createElement('span');"
      "node.addEventListener('request', e => node.dispatchEvent(new CustomEvent('answer', {detail: e.detail})));"
      "const viaNode = () => new Promise(r => {"
      "  const on = e => { node.removeEventListener('answer', on); r(e.detail); };"
      "  node.addEventListener('answer', on);"
      "  node.dispatchEvent(new CustomEvent('request', {detail: '1\\n\"get_app_info\"\\n{}'})); });"
      "const {port1, port2} = new MessageChannel();"
      "port2.onmessage = e => port2.postMessage(e.data);"
      "const viaPort = () => new Promise(r => { port1.onmessage = e => r(e.data); port1.postMessage('1\\n\"get_app_info\"\\n{}'); });"
      "const time = async (f) => { const t0 = performance.now(); for (let i = 0; i < n; i++) await f();"
      "  return (performance.now() - t0) * 1000 / n; };"
      "await time(viaNode); await time(viaPort);"
      "const node1 = await time(viaNode), port1t = await time(viaPort), node2 = await time(viaNode), port2t = await time(viaPort);"
      "return [Math.min(node1, node2), Math.min(port1t, port2t)];";
  harness::ScriptResult result = harness::run_script(view, body, nullptr, 120);
  auto value = nlohmann::json::parse(result.text, nullptr, false);
  if (value.is_array() && value.size() == 2)
    std::printf("channel round trip within a page: detached node %.1f us, MessageChannel %.1f us\n",
                value[0].get<double>(), value[1].get<double>());
  std::fflush(stdout);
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

  std::printf("%d calls per case, in alternating batches of %d (or of 100 ms at least), against a bare echo in the same web view:\n", g_calls,
              g_batch);
  const Case cases[] = {
      {"get_app_info, one at a time", "get_app_info", "{}", 1, 1.15},
      {"get_app_info, 50 in flight", "get_app_info", "{}", 50, 1.5},
      {"get_current_game, one at a time", "get_current_game", "{}", 1, 1.3},
      {"get_app_icon, one at a time", "get_app_icon", "{exePath: '/bin/sh'}", 1, 1.3},
  };
  for (const Case& c : cases) run_case(view, c, world.c_str());
  compare_channels(view);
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
