// generate_context: time per record and heap allocations per record, counted
// by a replacement operator new. Baseline, in the same run: an empty
// AppContext with the store boxed (the part no generated code can avoid).
// Goal: at most 100 allocations and under 100 microseconds per record.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "lumivane/context.h"

namespace {

std::atomic<long> allocations{0};

shell::AssetStore empty_store() { return shell::AssetStore({}, {}, {}); }

void count_allocations(benchmark::State& state, long before) {
  const long allocated = allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_record"] =
      benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
}

void BM_GenerateContext(benchmark::State& state) {
  const long before = allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    shell::AppContext context = lumivane::generate_context(empty_store());
    benchmark::DoNotOptimize(context);
  }
  count_allocations(state, before);
}
BENCHMARK(BM_GenerateContext);

void BM_Baseline_EmptyContext(benchmark::State& state) {
  const long before = allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    shell::AppContext context;
    context.assets = std::make_unique<shell::AssetStore>(empty_store());
    benchmark::DoNotOptimize(context);
  }
  count_allocations(state, before);
}
BENCHMARK(BM_Baseline_EmptyContext);

}  // namespace

// Counting replacements of the global allocation functions (the sized and
// aligned forms fall back to these). GCC cannot see that new and delete are
// replaced together and warns about malloc/free pairs across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
