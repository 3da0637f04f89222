// Asset store speed: decoding a large file through get() against the
// library's one-shot decoder into an exact-size buffer (same run, printed as
// a ratio), the perfect-hash lookup of a 30-byte path (hit and miss), and
// packing a front end of 2,300 files at quality 11.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compress.h"
#include "pack.h"
#include "perfect_hash_builder.h"
#include "shell/assets/asset_store.h"

namespace {

// Text that compresses like the front end's catalogues and scripts: words
// from a small vocabulary, keys and punctuation.
std::string synthetic_text(std::size_t size, std::uint32_t seed) {
  static const char* words[] = {"message", "profile", "community", "settings", "chat", "button", "title",
                                "description", "error", "loading", "welcome", "the", "and", "to", "your",
                                "friends", "stream", "shop", "coins", "badge", "notification", "search"};
  // A fixed seed makes each call with the same seed produce the same text, so every run compresses
  // identical input.
  std::mt19937 rng(seed);
  std::string text = "{\n";
  int key = 0;
  while (text.size() < size) {
    text += "  \"key_" + std::to_string(key++) + "\": \"";
    // Each value holds 2 to 10 words, since rng() % 9 yields 0 to 8.
    const int n = 2 + static_cast<int>(rng() % 9);
    for (int i = 0; i < n; ++i) {
      text += words[rng() % std::size(words)];
      text += i + 1 < n ? " " : "";
    }
    text += "\",\n";
  }
  // Cuts the text to exactly `size` bytes, possibly in the middle of an entry, so the result need
  // not be well-formed JSON.
  text.resize(size);
  return text;
}

struct LargeFile {
  std::vector<std::uint8_t> compressed;
  std::size_t decoded_size = 0;
  shell::Displacement pair{0, 0};
  shell::AssetEntry entry;
};

const LargeFile& large_file() {
  // Built once, on first use, outside any timed loop; both decoding benchmarks then work on the
  // same 10,000,000 bytes compressed at quality 11.
  static const LargeFile file = [] {
    const std::string text = synthetic_text(10'000'000, 1);
    LargeFile f;
    f.compressed = asset_packer::compress_file({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 11)
                       .value();
    f.decoded_size = text.size();
    return f;
  }();
  return file;
}

void BM_GetLargeFile(benchmark::State& state) {
  const LargeFile& f = large_file();
  // A one-entry table: key 0, one zero displacement pair and the single entry, in the same order
  // of arguments as the map built in path_table().
  const shell::AssetEntry entries[] = {{"/large.json", f.compressed}};
  const shell::Displacement pairs[] = {{0, 0}};
  const shell::AssetStore store({0, pairs, entries}, {}, {});
  for (auto _ : state) {
    auto bytes = store.get("/large.json");
    if (!bytes || bytes->size() != f.decoded_size) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(bytes->data());
  }
  // Throughput is counted in decoded bytes, so both decoding benchmarks report comparable rates.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.decoded_size));
}
BENCHMARK(BM_GetLargeFile)->Unit(benchmark::kMillisecond);

void BM_OneShotExactBuffer(benchmark::State& state) {
  const LargeFile& f = large_file();
  for (auto _ : state) {
    // The buffer is left uninitialised, so no zero fill is timed; its allocation stays inside the
    // loop and is timed.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(f.decoded_size);
    // In and out: the decoder reads this as the buffer's capacity and writes back the decoded
    // length, so the buffer has no room to spare.
    std::size_t size = f.decoded_size;
    if (BrotliDecoderDecompress(f.compressed.size(), f.compressed.data(), &size, buffer.get()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("decoding failed");
    }
    benchmark::DoNotOptimize(buffer.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.decoded_size));
}
BENCHMARK(BM_OneShotExactBuffer)->Unit(benchmark::kMillisecond);

// 2,326 paths shaped like the front end's; a stored one of 30 bytes.
struct PathTable {
  std::vector<std::string> paths;
  std::vector<shell::AssetEntry> entries;
  asset_packer::PerfectHashTables tables;
  shell::PerfectHashMap<shell::AssetEntry> map;
};

const PathTable& path_table() {
  static const PathTable table = [] {
    PathTable t;
    // 50 language codes times 42 namespaces give 2,100 catalogue paths; the loop below pads with
    // page_0.js to page_225.js up to 2,326.
    const char* langs[] = {"ar", "de", "en", "es", "fr", "ja", "ko", "nl", "pl", "pt", "ru", "sv", "tr", "uk",
                           "vi", "zh", "it", "cs", "da", "el", "fi", "he", "hi", "hu", "id", "ms", "nb", "ro",
                           "sk", "sl", "sq", "sw", "th", "tl", "ur", "bg", "bn", "ca", "eo", "et", "eu", "fa",
                           "ga", "gl", "ky", "lt", "lv", "az", "pt-BR", "zh-Hans"};
    for (const char* lang : langs) {
      for (int ns = 0; ns < 42; ++ns) {
        t.paths.push_back("/js/modules/i18n/" + std::string(lang) + "/ns_" + std::to_string(ns) + ".json");
      }
    }
    for (int i = 0; t.paths.size() < 2326; ++i) t.paths.push_back("/js/modules/page_" + std::to_string(i) + ".js");
    t.tables = asset_packer::build_perfect_hash(t.paths).value();
    // slot_to_path gives each slot's path index, so entries end up in slot order and the map can
    // index them by slot.
    for (const std::uint32_t index : t.tables.slot_to_path) t.entries.push_back({t.paths[index], {}});
    t.map = {t.tables.key, t.tables.displacements, t.entries};
    return t;
  }();
  return table;
}

void lookup(benchmark::State& state, const std::string& path, bool expect_hit) {
  const PathTable& t = path_table();
  // Before timing, checks that the probe is 30 bytes and that it hits or misses as expected; the
  // namespaces run from 0 to 41, so ns_12 exists and ns_99, of the same length, does not.
  if (path.size() != 30 || (t.map.find(path) != nullptr) != expect_hit) {
    state.SkipWithError("bad probe path");
    return;
  }
  for (auto _ : state) {
    const std::string_view probe = path;
    // Hides the probe from the optimiser, so the lookup of a constant path cannot be hoisted out
    // of the loop.
    benchmark::DoNotOptimize(probe.data());
    benchmark::DoNotOptimize(t.map.find(probe));
  }
}

void BM_LookupHit30Bytes(benchmark::State& state) { lookup(state, "/js/modules/i18n/de/ns_12.json", true); }
BENCHMARK(BM_LookupHit30Bytes);

void BM_LookupMiss30Bytes(benchmark::State& state) { lookup(state, "/js/modules/i18n/de/ns_99.json", false); }
BENCHMARK(BM_LookupMiss30Bytes);

// 2,100 catalogues of about 3 KB and 200 scripts and styles of about 30 KB.
std::vector<asset_packer::InputFile> front_end_of_2300_files() {
  std::vector<asset_packer::InputFile> inputs;
  // Files 0 to 2099 are catalogues of 3,100 bytes and the rest scripts of 30,000 bytes; seeds of i
  // + 7 give each file its own text.
  for (std::uint32_t i = 0; i < 2300; ++i) {
    const bool catalogue = i < 2100;
    const std::string text = synthetic_text(catalogue ? 3100 : 30000, i + 7);
    const std::string path = catalogue ? "/js/modules/i18n/l" + std::to_string(i % 50) + "/ns_" + std::to_string(i) + ".json"
                                       : "/js/modules/page_" + std::to_string(i) + ".js";
    inputs.push_back({path, {text.begin(), text.end()}});
  }
  // With this page the input holds 2,301 files.
  inputs.push_back({"/index.html", {'<', 'p', '>'}});
  return inputs;
}

void BM_Pack2300FilesQuality11(benchmark::State& state) {
  const auto inputs = front_end_of_2300_files();
  std::size_t total = 0;
  for (const auto& input : inputs) total += input.content.size();
  for (auto _ : state) {
    // Passes the registered argument, 8 or 1, as pack's third parameter.
    auto packed = asset_packer::pack(inputs, 11, static_cast<unsigned>(state.range(0)));
    if (!packed) state.SkipWithError(packed.error().c_str());
    benchmark::DoNotOptimize(packed.value().files.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
// One iteration per argument, since each pack takes seconds; UseRealTime reports wall-clock time
// instead of the main thread's CPU time.
BENCHMARK(BM_Pack2300FilesQuality11)->Arg(8)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Keeps each run's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark; else the one run.
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      // Plain runs are stored until a median for that name arrives; the median then overwrites
      // them and blocks later plain runs. With 3 repetitions, the three runs each overwrite the
      // entry, and the median replaces the last one.
      if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !medians_.contains(name))) {
        times_[name] = run.GetAdjustedRealTime();
        if (run.aggregate_name == "median") medians_[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio() const {
    const auto get = times_.find("BM_GetLargeFile");
    const auto one_shot = times_.find("BM_OneShotExactBuffer");
    // Returns quietly if a filter skipped either benchmark, or if the one-shot time is not
    // positive; this also guards the division.
    if (get == times_.end() || one_shot == times_.end() || one_shot->second <= 0) return;
    // For example, 11 ms through get() against 10 ms one-shot prints 1.100, which just meets the
    // goal.
    std::printf("\nget / one-shot decoding time: %.3f (goal <= 1.10)\n", get->second / one_shot->second);
    // Reached only after both benchmarks ran, so large_file() returns the data already built and
    // compresses nothing again.
    std::printf("decoded %zu bytes from %zu compressed\n", large_file().decoded_size, large_file().compressed.size());
  }

 private:
  std::map<std::string, double> times_;
  // Holds only true values; a key's presence marks a name whose median has been recorded.
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Must follow RunSpecifiedBenchmarks, because the times are filled in while the runs are
  // reported.
  reporter.print_ratio();
  benchmark::Shutdown();
  return 0;
}
