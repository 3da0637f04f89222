#include "shell/assets/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell {
namespace {

constexpr std::size_t kPieceSize = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Growing by doubling from the compressed length copies the decoded bytes
// about once more; projecting the final size from the compression ratio so
// far usually needs a single growth. The projection is kept between 2x the
// current capacity (never more copies than doubling) and 8x (a misleading
// start over-reserves address space, which stays untouched, by a bound).
std::size_t grown_capacity(const std::vector<std::uint8_t>& out, std::size_t incoming, std::size_t consumed,
                           std::size_t total_in) {
  const std::size_t capacity = std::max<std::size_t>(out.capacity(), kPieceSize);
  std::size_t projected = capacity * 2;
  if (consumed > 0) {
    projected = static_cast<std::size_t>(static_cast<double>(out.size()) * static_cast<double>(total_in) /
                                         static_cast<double>(consumed));
    projected += projected / 8;
  }
  projected = std::clamp(projected, capacity * 2, capacity * 8);
  return std::max(projected, out.size() + incoming);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(stream.size());

  std::size_t consumed = 0;
  while (consumed < stream.size()) {
    const std::size_t chunk = std::min(kPieceSize, stream.size() - consumed);
    const std::uint8_t* next_in = stream.data() + consumed;
    std::size_t avail_in = chunk;
    for (;;) {
      // No output buffer of our own: the decoder keeps what it decoded and
      // we take it straight from its window, saving one copy per byte.
      std::size_t avail_out = 0;
      const BrotliDecoderResult result =
          BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, nullptr, nullptr);
      bool took_output = false;
      while (BrotliDecoderHasMoreOutput(decoder.get())) {
        std::size_t size = kPieceSize;
        const std::uint8_t* piece = BrotliDecoderTakeOutput(decoder.get(), &size);
        if (out.size() + size > out.capacity()) {
          out.reserve(grown_capacity(out, size, consumed + (chunk - avail_in), stream.size()));
        }
        out.insert(out.end(), piece, piece + size);
        took_output = true;
      }
      if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
      if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
      if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) break;
      // More output was asked for and drained above; a decoder asking for
      // room while holding nothing would never progress.
      if (!took_output) return std::nullopt;
    }
    consumed += chunk - avail_in;
  }
  // The input ran out before the stream ended: never hand out a partial file.
  return std::nullopt;
}

void AssetStore::on_setup(App& /*app*/) const {}

std::optional<std::vector<std::uint8_t>> AssetStore::get(std::string_view path) const {
  const AssetEntry* entry = files_.find(path);
  if (!entry) return std::nullopt;
  return decode_brotli_stream(entry->compressed);
}

std::span<const AssetEntry> AssetStore::list_entries() const { return files_.entries; }

std::vector<ContentHash> AssetStore::hashes_for_page(std::string_view page_path) const {
  std::vector<ContentHash> hashes(script_hashes_.begin(), script_hashes_.end());
  if (const PageHashes* own = page_hashes_.find(page_path)) {
    hashes.insert(hashes.end(), own->hashes.begin(), own->hashes.end());
  }
  return hashes;
}

}  // namespace shell
