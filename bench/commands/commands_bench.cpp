// dispatch_command: cost of a name that matches nothing (it must allocate
// nothing and copy nothing), against a name that is answered inline.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "src/commands/commands.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counts every allocation of the process.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_DispatchMiss(benchmark::State& state, const char* name) {
  shell::CommandInvocation invocation;
  invocation.command = name;
  invocation.arguments = {{"exePath", "/bin/sh"}, {"padding", std::string(256, 'x')}};
  long before = g_allocations.load();
  for (auto _ : state) {
    bool handled = lumivane::dispatch_command(std::move(invocation));
    benchmark::DoNotOptimize(handled);
  }
  long allocations = g_allocations.load() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_DispatchMiss, empty, "");
BENCHMARK_CAPTURE(BM_DispatchMiss, same_length_12, "get_app_name");
BENCHMARK_CAPTURE(BM_DispatchMiss, same_length_16, "get_current_gam3");
BENCHMARK_CAPTURE(BM_DispatchMiss, wrong_case, "GET_APP_INFO");
BENCHMARK_CAPTURE(BM_DispatchMiss, long_name, "plugin:clipboard-manager|write_text");

// Control: an inline answer allocates (JSON text), so the counter does count.
void BM_DispatchInlineHit(benchmark::State& state) {
  long before = g_allocations.load();
  for (auto _ : state) {
    shell::CommandInvocation invocation;  // no reply target: the answer goes nowhere
    invocation.command = "get_app_info";
    benchmark::DoNotOptimize(lumivane::dispatch_command(std::move(invocation)));
  }
  state.counters["allocations_per_call"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchInlineHit);

void BM_MatchHit(benchmark::State& state) {
  std::string_view names[] = {"get_app_info", "get_app_icon", "start_game_detector", "get_initial_deep_link"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lumivane::match_command(names[i++ & 3]));
}
BENCHMARK(BM_MatchHit);

}  // namespace

BENCHMARK_MAIN();
