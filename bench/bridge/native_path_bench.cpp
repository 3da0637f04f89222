// The native share of one call: judging and decoding the message, routing it and
// answering get_app_info inline, without WebKit. Set against the page round
// trip measured by bridge_bench.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <memory>

#include <variant>

#include "shell/bridge/admission.h"
#include "src/commands/commands.h"

namespace {

void BM_DecodeRouteAnswer(benchmark::State& state) {
  const std::string key(64, 'a');
  const std::string text = key + "\napp://localhost/index.html\n\"get_app_info\"\n{}";
  shell::CommandAuthority authority;
  shell::Router router{&authority, lumivane::dispatch_command, nullptr};
  shell::Arrival arrival{key, "main", "main"};
  shell::Uploads uploads;
  g_main_context_acquire(g_main_context_default());  // answers are delivered at once, as on the main thread
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto admitted = shell::admit_message(router, text, arrival, uploads);
    auto& call = std::get<shell::AdmittedCall>(admitted);
    call.invocation.reply = shell::ReplyChannel(std::make_shared<std::size_t*>(&bytes), [](void* t, shell::CommandAnswer a) {
      **static_cast<std::size_t**>(t) += shell::success_envelope(a.payload).size();
    });
    shell::route_admitted(router, std::move(call.invocation));
  }
  g_main_context_release(g_main_context_default());
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_DecodeRouteAnswer);

}  // namespace

BENCHMARK_MAIN();
