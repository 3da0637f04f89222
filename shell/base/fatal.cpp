#include "shell/base/fatal.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace shell {
namespace {

// Writes everything or gives up quietly: we are about to abort anyway.
void write_all_to_stderr(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string current_thread_name() {
  // The main thread carries the program's name; call it what it is.
  if (::gettid() == ::getpid()) return "main";
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    return "<unnamed>";
  return name;
}

}  // namespace

void fatal(std::string_view message, const char* file, int line) {
  std::string report = "thread '" + current_thread_name() + "' failed at " + file +
                       ":" + std::to_string(line) + ":\n";
  report.append(message);
  report.push_back('\n');
  write_all_to_stderr(report);
  std::abort();
}

}  // namespace shell
