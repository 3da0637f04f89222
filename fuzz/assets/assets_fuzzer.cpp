// libFuzzer target over the asset store and the serving rule.
//
// The first byte picks what the rest of the input is:
//   0: a request path for serve_asset over the fixture store;
//   1: a store path for get over the fixture store;
//   2: a Brotli stream decoded by get, checked against the library's
//      one-shot decoder.
// Any crash, partial buffer or disagreement traps.
#include <brotli/decode.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_assets/asset_tables.h"
#include "shell/assets/asset_store.h"
#include "shell/assets/perfect_hash_map.h"
#include "shell/assets/serve.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const shell::AssetStore& fixture_store() {
  static const shell::AssetStore store = fuzz_assets::make_asset_store();
  return store;
}

void fuzz_serving(std::string_view request) {
  const shell::ServedAsset served = shell::serve_asset(fixture_store(), request);
  check(served.status == 200);
  const auto stored = fixture_store().get(served.path);
  check(stored.has_value());
  if (!served.path.ends_with(".html")) check(served.body == *stored);
  check(!served.content_type.empty());
}

void fuzz_lookup(std::string_view path) {
  const auto got = fixture_store().get(path);
  if (got) check(fixture_store().files().find(path) != nullptr);
}

void fuzz_stream(const std::uint8_t* data, std::size_t size) {
  // One entry holding the input as its stream; key 0 and pair (0, 0) put
  // any single path in slot 0.
  static const shell::Displacement pairs[] = {{0, 0}};
  const shell::AssetEntry entries[] = {{"/x", {data, size}}};
  const shell::AssetStore store({0, pairs, entries}, {}, {});
  const auto ours = store.get("/x");

  if (ours) {
    std::vector<std::uint8_t> reference(ours->size());
    std::size_t reference_size = reference.size();
    const auto result = BrotliDecoderDecompress(size, data, &reference_size, reference.data());
    check(result == BROTLI_DECODER_RESULT_SUCCESS && reference_size == ours->size() && reference == *ours);
  } else {
    constexpr std::size_t kLimit = 1 << 20;
    std::vector<std::uint8_t> reference(kLimit);
    std::size_t reference_size = reference.size();
    const auto result = BrotliDecoderDecompress(size, data, &reference_size, reference.data());
    check(result != BROTLI_DECODER_RESULT_SUCCESS);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: fuzz_serving(rest); break;
    case 1: fuzz_lookup(rest); break;
    default: fuzz_stream(data + 1, size - 1); break;
  }
  return 0;
}
