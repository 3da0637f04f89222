// The invocation check over a mix of admitted and refused names, with every
// heap allocation counted. Baseline: one lookup of the same names in a
// std::unordered_set of string views, measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "lumivane/authority.h"

namespace {

std::atomic<long> allocations{0};

// Admitted and refused in about equal parts, keys from both ends of the
// table, near misses and bare application names included.
constexpr std::string_view names[] = {
    "plugin:dialog|message",        "plugin:dialog|confirm",
    "plugin:window|is_visible",     "plugin:window|close",
    "plugin:app|version",           "plugin:fs|write_file",
    "plugin:event|listen",          "plugin:shell|execute",
    "plugin:webview|webview_size",  "plugin:nothing|here",
    "plugin:notification|notify",   "plugin:clipboard-manager|read_text",
    "plugin:tray|set_visible",      "plugin:deep-link|register",
    "plugin:fs|read_text_file",     "get_app_info",
};
constexpr std::size_t name_count = std::size(names);

const shell::CallSite site{"main", "main", shell::Origin::local, "app://localhost/index.html"};

void BM_Check(benchmark::State& state) {
  const shell::CommandAuthority authority = lumivane::make_command_authority();
  std::size_t i = 0;
  std::size_t admitted = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    const bool ok = authority.admits(names[i], site);
    benchmark::DoNotOptimize(ok);
    admitted += ok;
    i = i + 1 == name_count ? 0 : i + 1;
  }
  const long allocated = allocations.load() - before;
  state.counters["allocs_per_check"] =
      benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
  state.counters["admitted_share"] =
      benchmark::Counter(static_cast<double>(admitted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Check);

void BM_Baseline_HashSet(benchmark::State& state) {
  const auto tables = lumivane::make_command_authority().tables();
  std::unordered_set<std::string_view> keys;
  for (const auto& entry : tables.grants) keys.insert(entry.key);
  std::size_t i = 0;
  for (auto _ : state) {
    const bool ok = keys.contains(names[i]);
    benchmark::DoNotOptimize(ok);
    i = i + 1 == name_count ? 0 : i + 1;
  }
}
BENCHMARK(BM_Baseline_HashSet);

// Prints each benchmark's time against the baseline's after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = times_.find("BM_Baseline_HashSet");
    if (base == times_.end() || base->second <= 0) return;
    for (const auto& [name, time] : times_) {
      std::printf("%-24s %8.2f ns  %5.2fx baseline\n", name.c_str(), time, time / base->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Counting allocations: every global allocation of the process passes here.
// The replacements pair malloc with free, which GCC cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
