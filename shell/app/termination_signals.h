// The termination requests a desktop process gets: SIGTERM (the session at
// logout, a service manager), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
// terminal closing). Each ends the event loop like a normal exit, so the
// application's clean-up runs; the process then ends by that same signal, so
// whoever sent it sees the death it asked for.
//
// A signal that was ignored when the process started (nohup, a background
// job of a non-interactive shell) stays ignored: that is what the starter
// asked for. Main thread only.
#pragma once

#include <glib.h>

#include <array>
#include <csignal>
#include <functional>

namespace shell {

inline constexpr std::array<int, 3> termination_signals = {SIGTERM, SIGINT, SIGHUP};

// While alive, the termination signals are delivered to `on_signal` on the
// main context instead of ending the process.
class TerminationSignalWatch {
 public:
  explicit TerminationSignalWatch(std::function<void(int signal)> on_signal);
  TerminationSignalWatch(const TerminationSignalWatch&) = delete;
  TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;
  ~TerminationSignalWatch();

 private:
  struct Slot {
    TerminationSignalWatch* watch = nullptr;
    int signal = 0;
    guint source_id = 0;  // 0: not watched
  };
  static gboolean on_source(gpointer slot);

  std::function<void(int)> on_signal_;
  std::array<Slot, termination_signals.size()> slots_{};
};

// Ends the process by `signal` with its default action.
[[noreturn]] void end_by_signal(int signal);

}  // namespace shell
