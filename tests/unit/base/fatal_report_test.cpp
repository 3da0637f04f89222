// The fatal report, from fatal() itself and from the terminate handler, as
// the process that dies writes it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "shell/base/fatal.h"
#include "shell/base/terminate_handler.h"

namespace {

// Runs `body` on a new thread called `name` and waits for it.
void on_named_thread(const char* name, const std::function<void()>& body) {
  std::thread thread([&] {
    pthread_setname_np(pthread_self(), name);
    body();
  });
  thread.join();
}

[[noreturn]] void throw_runtime_error() { throw std::runtime_error("disk on fire"); }
[[noreturn]] void throw_int() { throw 42; }
[[noreturn]] void throw_long_message() { throw std::length_error(std::string(10000, 'y')); }

// The exception leaves through a noexcept frame, as out of a C callback: the
// death test's own catch never sees it.
void let_escape(void (*thrower)()) noexcept { thrower(); }

struct Case {
  const char* name;
  std::function<void()> dies;
  std::string report;  // a POSIX extended regular expression
};

TEST(FatalReport, NamesTheThreadThePlaceAndTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string place = "failed at [^\n]*terminate_handler\\.cpp:[0-9]+:\n";
  const std::string long_message(10000, 'x');
  const Case cases[] = {
      {"exception escaping a named thread",
       [] {
         shell::install_terminate_handler();
         on_named_thread("worker-7", throw_runtime_error);
       },
       "^thread 'worker-7' " + place + "uncaught exception of type std::runtime_error: disk on fire\n$"},
      {"exception that is no std::exception, on the main thread",
       [] {
         shell::install_terminate_handler();
         let_escape(throw_int);
       },
       "^thread 'main' " + place + "uncaught exception of type int\n$"},
      {"terminate without an exception",
       [] {
         shell::install_terminate_handler();
         std::terminate();
       },
       "^thread 'main' " + place + "terminate called without an active exception\n$"},
      {"message far longer than the report buffer, whole",
       [&] {
         on_named_thread("", [&] { shell::fatal(long_message); });
       },
       "^thread '<unnamed>' failed at [^\n]*fatal_report_test\\.cpp:[0-9]+:\nx{10000}\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.dies(), c.report);
  }
}

TEST(FatalReport, LongExceptionMessagesAreCutVisibly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        shell::install_terminate_handler();
        let_escape(throw_long_message);
      },
      "uncaught exception of type std::length_error: y{100}y*…\n$");
}

}  // namespace
