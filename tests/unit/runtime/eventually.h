// Waits for a condition another thread brings about: checks it every 2 ms
// until it holds or the time is up, and gives its last value.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

}  // namespace test_support
