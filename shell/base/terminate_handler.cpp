#include "shell/base/terminate_handler.h"

#include <cxxabi.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "shell/base/fatal.h"

namespace shell {
namespace {

// Bounded text on the stack: the handler may run because memory ran out.
class MessageText {
 public:
  MessageText& operator<<(std::string_view text) {
    std::size_t room = kCapacity - used_;
    if (text.size() > room) {
      // Cut, and say so.
      text = text.substr(0, room);
      truncated_ = true;
    }
    text.copy(bytes_.data() + used_, text.size());
    used_ += text.size();
    return *this;
  }
  [[nodiscard]] std::string_view view() {
    if (truncated_) {
      kEllipsis.copy(bytes_.data() + used_, kEllipsis.size());
      used_ += kEllipsis.size();
      truncated_ = false;
    }
    return {bytes_.data(), used_};
  }

 private:
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::string_view kEllipsis = "…";
  std::array<char, kCapacity + kEllipsis.size()> bytes_{};
  bool truncated_ = false;
  std::size_t used_ = 0;
};

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

// The exception's type as written in C++; the mangled name when demangling
// is impossible (it needs memory).
void append_type_name(MessageText& message, const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, FreeDeleter> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
  message << (status == 0 && readable ? readable.get() : type.name());
}

[[noreturn]] void report_and_abort() {
  // A failure while reporting (rethrowing needs memory too) comes back here
  // on the same thread: then there is nothing left to say.
  static thread_local bool reporting = false;
  if (reporting) std::abort();
  reporting = true;
  // One report per process: a second thread waits for the first to abort.
  static std::atomic_flag taken = ATOMIC_FLAG_INIT;
  if (taken.test_and_set()) {
    for (;;) ::pause();
  }
  MessageText message;
  std::exception_ptr current = std::current_exception();
  if (!current) {
    fatal("terminate called without an active exception");
  }
  message << "uncaught exception of type ";
  if (const std::type_info* type = abi::__cxa_current_exception_type()) append_type_name(message, *type);
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    message << ": " << error.what();
  } catch (...) {
  }
  fatal(message.view());
}

}  // namespace

void install_terminate_handler() { std::set_terminate(report_and_abort); }

}  // namespace shell
