/*
 * Turns the termination signals into callbacks on the GLib main context. Each signal gets its own
 * g_unix_signal_add source, and each source carries its own Slot, so the one static callback knows
 * which watch and which signal fired. end_by_signal then restores the default action and raises
 * the signal again.
 */
#include "shell/app/termination_signals.h"

#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

namespace shell {
namespace {

bool ignored_at_start(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

TerminationSignalWatch::TerminationSignalWatch(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
  for (size_t i = 0; i < termination_signals.size(); ++i) {
    Slot& slot = slots_[i];
    slot.watch = this;
    slot.signal = termination_signals[i];
    // A signal skipped here keeps source_id 0, so the destructor removes nothing for it.
    if (ignored_at_start(slot.signal)) continue;
    slot.source_id = g_unix_signal_add(slot.signal, &TerminationSignalWatch::on_source, &slot);
  }
}

TerminationSignalWatch::~TerminationSignalWatch() {
  for (Slot& slot : slots_)
    if (slot.source_id) g_source_remove(slot.source_id);
}

gboolean TerminationSignalWatch::on_source(gpointer data) {
  auto& slot = *static_cast<Slot*>(data);
  slot.watch->on_signal_(slot.signal);
  // Returning continue keeps the source installed, so later deliveries of the same signal also
  // reach on_signal.
  return G_SOURCE_CONTINUE;
}

void end_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // A signal still blocked would only stay pending at raise instead of ending the process.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached: the default action of every termination signal ends the
  // process. Should it ever return, end with the status a shell would show.
  _exit(128 + signal);
}

}  // namespace shell
