#include "src/game_detector/detector.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "shell/base/fatal.h"
#include "shell/base/log_line.h"
#include "src/game_detector/detector_testing.h"

namespace lumivane {
namespace {

constexpr std::chrono::milliseconds kPeriod{2000};
constexpr std::size_t kDetectorStack = 2u << 20;  // the platform's default, stated explicitly
constexpr std::string_view kStartedLine = "[GameDetector] \xF0\x9F\x8E\xAE Iniciado";
constexpr std::string_view kStoppedLine = "[GameDetector] Detenido";

std::atomic<int> g_live_threads{0};

struct DetectorJob {
  shell::App* app;  // kept only as long as the thread runs; never used
  SharedGameDetectorState state;
  std::chrono::milliseconds period;
};

// Sleeps the whole period on the monotonic clock; an interrupted sleep
// resumes toward the same deadline.
void sleep_for(std::chrono::milliseconds period) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(period).count();
  deadline.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
  deadline.tv_nsec += static_cast<long>(ns % 1'000'000'000);
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

void run_detector_loop(DetectorJob& job) {
  shell::write_log_line(kStartedLine);
  for (;;) {
    bool stopped = job.state->with_lock([](GameDetectorState::Fields& fields) {
      if (fields.running) return false;
      // Printed under the lock, so a start that follows sees this thread gone.
      shell::write_log_line(kStoppedLine);
      return true;
    });
    if (stopped) break;
    sleep_for(job.period);
  }
}

void* detector_thread_main(void* arg) {
  std::unique_ptr<DetectorJob> job(static_cast<DetectorJob*>(arg));
  run_detector_loop(*job);
  job.reset();  // releases the state reference and the handle
  g_live_threads.fetch_sub(1);
  return nullptr;
}

void start(shell::App* app, SharedGameDetectorState state, std::chrono::milliseconds period) {
  bool already = state->with_lock([](GameDetectorState::Fields& fields) {
    if (fields.running) return true;
    fields.running = true;
    return false;
  });
  if (already) return;

  auto job = std::make_unique<DetectorJob>(DetectorJob{app, std::move(state), period});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, kDetectorStack);
  g_live_threads.fetch_add(1);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, detector_thread_main, job.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) shell::fatal(std::string("failed to spawn thread: ") + std::strerror(rc));
  job.release();  // the thread owns it now
}

}  // namespace

void start_detector(shell::App* app, SharedGameDetectorState state) { start(app, std::move(state), kPeriod); }

namespace testing {
void start_detector_with_period(shell::App* app, SharedGameDetectorState state, std::chrono::milliseconds period) {
  start(app, std::move(state), period);
}
int live_detector_threads() { return g_live_threads.load(); }
}  // namespace testing

}  // namespace lumivane
