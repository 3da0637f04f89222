// The game detector's shared state: the game last seen in the foreground and
// whether a detector is meant to run. One instance per process, shared by
// reference counting between the set-up hook, the commands and the detector
// threads; every read and write of its fields happens under its one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumivane {

struct DetectedGame {
  std::string exe_name;
  std::string exe_path;
  std::string window_title;
  std::uint64_t detected_at = 0;
};

class GameDetectorState {
 public:
  struct Fields {
    std::optional<DetectedGame> current_game;  // nothing sets it yet
    bool running = false;
  };

  // Runs `f(fields)` with the lock held and returns what it returns.
  template <typename F>
  auto with_lock(F&& f) {
    std::lock_guard guard(mutex_);
    return f(fields_);
  }

 private:
  std::mutex mutex_;
  Fields fields_;
};

using SharedGameDetectorState = std::shared_ptr<GameDetectorState>;

}  // namespace lumivane
