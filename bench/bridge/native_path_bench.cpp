// The native share of one call: decoding the message, routing it and
// answering get_app_info inline, without WebKit. Set against the page round
// trip measured by bridge_bench.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <memory>

#include "shell/bridge/message.h"
#include "shell/bridge/origin.h"
#include "shell/bridge/relay_script.h"
#include "shell/bridge/router.h"
#include "src/commands/commands.h"

namespace {

void BM_DecodeRouteAnswer(benchmark::State& state) {
  const std::string key(64, 'a');
  const std::string text = R"({"key":")" + key + R"(","command":"get_app_info","args":{}})";
  shell::CommandAuthority authority;
  shell::Router router{&authority, lumivane::dispatch_command, nullptr};
  g_main_context_acquire(g_main_context_default());  // answers are delivered at once, as on the main thread
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto message = shell::decode_message(text, key);
    shell::CommandInvocation invocation;
    invocation.command = std::move(message.value().command);
    invocation.arguments = std::move(message.value().arguments);
    invocation.reply = shell::ReplyChannel(std::make_shared<std::size_t*>(&bytes), [](void* t, shell::CommandAnswer a) {
      **static_cast<std::size_t**>(t) += shell::success_envelope(a.payload).size();
    });
    shell::CallSite site{"main", "main", shell::origin_of("app://localhost/index.html"), "app://localhost/index.html"};
    shell::route_invocation(router, std::move(invocation), site);
  }
  g_main_context_release(g_main_context_default());
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_DecodeRouteAnswer);

}  // namespace

BENCHMARK_MAIN();
