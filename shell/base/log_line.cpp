/*
 * Writes one log line to standard output, with the newline appended first so that a single write
 * usually carries the whole line.
 */
#include "shell/base/log_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/base/fatal.h"

namespace shell {

void write_log_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');

  std::string_view rest = line;
  // Short writes go on from where they stopped and EINTR is retried; any other error is fatal.
  while (!rest.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal(std::string("failed printing to stdout: ") + std::strerror(errno));
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace shell
