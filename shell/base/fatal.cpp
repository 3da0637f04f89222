#include "shell/base/fatal.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>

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

// The report is assembled without the heap: a fatal error may be an
// allocation failure, and the thread reporting it may have no memory left.
class ReportBuffer {
 public:
  void append(std::string_view text) {
    if (overflowed_ || text.size() > bytes_.size() - used_) {
      flush();
      overflowed_ = true;
      write_all_to_stderr(text);
      return;
    }
    text.copy(bytes_.data() + used_, text.size());
    used_ += text.size();
  }
  void flush() {
    write_all_to_stderr({bytes_.data(), used_});
    used_ = 0;
  }

 private:
  // Large enough that a report usually goes out in one write, so that lines of
  // other threads cannot end up inside it.
  std::array<char, 4096> bytes_{};
  std::size_t used_ = 0;
  bool overflowed_ = false;
};

void append_thread_name(ReportBuffer& report) {
  // The main thread carries the program's name; call it what it is.
  if (::gettid() == ::getpid()) {
    report.append("main");
    return;
  }
  std::array<char, 64> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0 || name[0] == '\0') {
    report.append("<unnamed>");
    return;
  }
  report.append(name.data());
}

}  // namespace

void fatal(std::string_view message, const char* file, int line) {
  ReportBuffer report;
  report.append("thread '");
  append_thread_name(report);
  report.append("' failed at ");
  report.append(file);
  report.append(":");
  std::array<char, 16> digits{};
  auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), line);
  report.append({digits.data(), static_cast<std::size_t>(converted.ptr - digits.data())});
  report.append(":\n");
  report.append(message);
  report.append("\n");
  report.flush();
  std::abort();
}

}  // namespace shell
