// INITIAL_DEEP_LINK: the deep link the process was started with, behind a
// lock. Stored once at start-up, taken (and so cleared) by the first
// get_initial_deep_link.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace lumivane {

struct InitialDeepLink {
  std::mutex lock;
  std::optional<std::string> link;
};

// Exists before anything runs (constant-initialised).
extern constinit InitialDeepLink INITIAL_DEEP_LINK;

// The held lock and, through it, the link.
class HeldInitialDeepLink {
 public:
  explicit HeldInitialDeepLink(InitialDeepLink& slot) : guard_(slot.lock), slot_(slot) {}
  std::optional<std::string>& link() { return slot_.link; }
  // Takes the link out, leaving the slot empty.
  std::optional<std::string> take() { return std::exchange(slot_.link, std::nullopt); }

 private:
  std::unique_lock<std::mutex> guard_;
  InitialDeepLink& slot_;
};

// Waits for and takes the lock; released when the result goes out of scope.
[[nodiscard]] HeldInitialDeepLink lock_initial_deep_link();

}  // namespace lumivane
