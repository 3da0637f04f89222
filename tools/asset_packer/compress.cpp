/*
 * Compresses asset contents with Brotli: compress_file encodes one buffer as a single finished
 * stream with the window size from kWindowBits, and compress_all runs it over many buffers on
 * several threads, returning the outputs in input order.
 */
#include "compress.h"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace asset_packer {
namespace {

struct EncoderDeleter {
  void operator()(BrotliEncoderState* s) const { BrotliEncoderDestroyInstance(s); }
};

}  // namespace

// The streaming encoder is used even for one-shot work: the one-shot call
// writes a 16-bit window header for empty input, and every stream here must
// declare the same 22-bit window.
shell::Result<std::vector<std::uint8_t>> compress_file(std::span<const std::uint8_t> content, int quality) {
  std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(
      BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
  if (!encoder) return shell::Error{"cannot create a Brotli encoder"};
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, static_cast<std::uint32_t>(quality));
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, kWindowBits);
  // The size hint parameter is 32-bit, so contents over 1 GiB are hinted as exactly 1 GiB.
  BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT,
                            static_cast<std::uint32_t>(std::min<std::size_t>(content.size(), 1u << 30)));

  std::vector<std::uint8_t> out;
  const std::uint8_t* next_in = content.data();
  std::size_t avail_in = content.size();
  for (;;) {
    // With no output buffer given, the encoder keeps its output internally; each pass drains it
    // with BrotliEncoderTakeOutput until the stream reports finished, so output of any length is
    // collected.
    std::size_t avail_out = 0;
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out,
                                     nullptr, nullptr)) {
      return shell::Error{"Brotli compression failed"};
    }
    std::size_t size = 0;
    const std::uint8_t* produced = BrotliEncoderTakeOutput(encoder.get(), &size);
    out.insert(out.end(), produced, produced + size);
    if (BrotliEncoderIsFinished(encoder.get())) break;
  }
  return out;
}

shell::Result<std::vector<std::vector<std::uint8_t>>> compress_all(
    const std::vector<std::span<const std::uint8_t>>& contents, int quality, unsigned threads) {
  std::vector<std::vector<std::uint8_t>> results(contents.size());
  // Largest files first, so one big file does not end up last on one core.
  std::vector<std::size_t> order(contents.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return contents[a].size() > contents[b].size(); });

  std::atomic<std::size_t> next{0};
  std::mutex error_lock;
  std::optional<std::string> error;
  auto work = [&] {
    // The atomic counter hands each position of `order` to exactly one thread, so every results[i]
    // has a single writer; a failing worker stops, others keep going, and if several fail the
    // message kept is the last one written.
    for (std::size_t k = next++; k < order.size(); k = next++) {
      const std::size_t i = order[k];
      auto compressed = compress_file(contents[i], quality);
      if (!compressed) {
        std::lock_guard lock(error_lock);
        error = compressed.error();
        return;
      }
      results[i] = std::move(compressed).value();
    }
  };
  // Clamped to between one and the file count; with no contents this is still one, and the calling
  // thread simply finds no work.
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(contents.size())));
  std::vector<std::jthread> workers;
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  // Destroying the jthreads joins them, which must happen before `error` and `results` are read.
  workers.clear();
  if (error) return shell::Error{*error};
  return results;
}

}  // namespace asset_packer
