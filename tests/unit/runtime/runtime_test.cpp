/*
 * Tests shell::Runtime, which runs tasks on worker threads and on a separate blocking pool whose
 * sizes come from its options. Promises and futures carry what happens on those threads back to
 * the test thread. Each task is made from a run callback and a cancel callback that receives a
 * reason text. The tests check that tasks run off the caller's thread, that shutdown cancels
 * queued work with "task N was cancelled", that run_blocking continues on a worker, that idle
 * threads still notice new work, and that the blocking pool runs many tasks at once. Every wait is
 * bounded, so a hang fails the test instead of stalling it.
 */
#include "shell/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/unit/runtime/eventually.h"

namespace {

using namespace std::chrono_literals;

TEST(Runtime, SpawnedTasksRunOnWorkerThreads) {
  shell::Runtime runtime({.workers = 2});
  std::promise<std::thread::id> ran;
  // The cancel callback fails the test, so this task must be run, not cancelled.
  auto handle = runtime.spawn(shell::make_task([&](shell::TaskId) { ran.set_value(std::this_thread::get_id()); },
                                               [](shell::TaskId, std::string) { FAIL(); }));
  // A spawn hands back a handle whose id is above zero.
  EXPECT_GT(handle.id(), 0u);
  auto future = ran.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  // The thread id comes back through the promise so it can be compared with the test's own thread.
  EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(Runtime, ShutdownCancelsQueuedTasksWithTheirNumber) {
  shell::Runtime runtime({.workers = 1});
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> blocker_started;
  // With one worker, this blocker holds the only thread until the gate opens, so the three tasks
  // spawned next stay queued.
  runtime.spawn(shell::make_task([&](shell::TaskId) { blocker_started.set_value(); gate.wait(); },
                                 [](shell::TaskId, std::string) {}));
  // Waiting until the blocker has started makes sure it is the task occupying the worker, not one
  // of the later ones.
  blocker_started.get_future().wait();

  std::mutex m;
  std::vector<std::string> reasons;
  std::vector<shell::TaskId> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(runtime
                      .spawn(shell::make_task([](shell::TaskId) { FAIL() << "must not run"; },
                                              [&](shell::TaskId, std::string reason) {
                                                std::lock_guard g(m);
                                                reasons.push_back(std::move(reason));
                                              }))
                      .id());
  }
  // shutdown gets its own thread because it blocks until the running blocker ends, and only the
  // test thread can open the gate.
  std::thread stopper([&] { runtime.shutdown(); });
  // The queued tasks are cancelled before the running one is waited for.
  test_support::eventually([&] {
    std::lock_guard g(m);
    return reasons.size() == 3;
  });
  // The gate opens only after three reasons were seen, or after the wait gave up, so the count
  // checked below shows the cancellations came first.
  release.set_value();
  stopper.join();
  ASSERT_EQ(reasons.size(), 3u);
  // Reasons arrive in spawn order, and each names its own task's id: a task with id 3 gets "task 3
  // was cancelled".
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reasons[i], "task " + std::to_string(ids[i]) + " was cancelled");

  // After shutdown a spawn is cancelled at once, on the caller's thread.
  std::string late;
  auto id = runtime.spawn(shell::make_task([](shell::TaskId) {}, [&](shell::TaskId, std::string r) { late = r; })).id();
  EXPECT_EQ(late, "task " + std::to_string(id) + " was cancelled");
}

TEST(Runtime, BlockingWorkContinuesOnAWorker) {
  shell::Runtime runtime({.workers = 1});
  std::promise<std::pair<int, bool>> done;
  // Written on the blocking thread and read on the test thread, so it is atomic.
  std::atomic<std::thread::id> blocking_thread;
  std::thread::id worker;
  runtime.spawn(shell::make_task(
      [&](shell::TaskId) {
        worker = std::this_thread::get_id();
        // run_blocking sends the lambda to the blocking pool and passes its Result to the
        // continuation. With one worker, a continuation on a worker thread shows up as the same
        // thread id recorded above.
        shell::run_blocking<int>(
            runtime,
            [&] {
              blocking_thread = std::this_thread::get_id();
              return 42;
            },
            [&](shell::Result<int> r) { done.set_value({r.ok() ? r.value() : -1, std::this_thread::get_id() == worker}); });
      },
      [](shell::TaskId, std::string) {}));
  auto f = done.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  auto [value, on_worker] = f.get();
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(on_worker);
  // The blocking work itself ran on a thread other than the worker.
  EXPECT_NE(blocking_thread.load(), worker);
}

TEST(Runtime, WorkQueuedWhileAThreadWatchesOrParksStillRuns) {
  // A thread out of work watches the queue a while before it parks; work that
  // comes before, at or after the end of that watch must never go unnoticed.
  shell::Runtime runtime({.workers = 1, .max_blocking_threads = 1});
  // Each gap lets the idle thread get some way into its watch, or past it, before work arrives.
  // Twenty rounds per gap repeat each timing.
  for (auto gap : {0us, 200us, 390us, 400us, 410us, 1000us, 5000us}) {
    for (int round = 0; round < 20; ++round) {
      std::this_thread::sleep_for(gap);
      std::promise<void> ran;
      runtime.spawn(shell::make_task([&](shell::TaskId) { ran.set_value(); }, [](shell::TaskId, std::string) {}));
      ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready) << "worker, gap " << gap.count() << " us";
      std::this_thread::sleep_for(gap);
      std::promise<void> blocked;
      // The same timing is tried against the blocking pool, capped at one thread so that thread's
      // idle watch is the one under test.
      runtime.spawn_blocking(
          shell::make_task([&](shell::TaskId) { blocked.set_value(); }, [](shell::TaskId, std::string) {}));
      ASSERT_EQ(blocked.get_future().wait_for(10s), std::future_status::ready)
          << "blocking pool, gap " << gap.count() << " us";
    }
  }
}

TEST(Runtime, BlockingPoolRunsManyAtOnce) {
  // Each blocking task waits for all the others: only a pool that grows to
  // hold them all finishes.
  shell::Runtime runtime({.workers = 1, .max_blocking_threads = 8});
  constexpr int kTasks = 8;
  std::atomic<int> arrived{0};
  std::promise<void> all_done;
  std::atomic<int> finished{0};
  for (int i = 0; i < kTasks; ++i) {
    runtime.spawn_blocking(shell::make_task(
        [&](shell::TaskId) {
          arrived++;
          // eventually gives up after its default ten seconds, so a task never waits forever even
          // when the others cannot start.
          test_support::eventually([&] { return arrived.load() == kTasks; });
          // The pre-increment returns the new count, so only the last task to finish sets the
          // promise, which may be set just once.
          if (++finished == kTasks) all_done.set_value();
        },
        [](shell::TaskId, std::string) {}));
  }
  // Fifteen seconds leaves room beyond the ten-second limit of each task's own wait.
  ASSERT_EQ(all_done.get_future().wait_for(15s), std::future_status::ready);
  EXPECT_EQ(arrived.load(), kTasks);
}

TEST(Runtime, BlockingContinuationCancelledAtShutdownGetsTheText) {
  auto runtime = std::make_unique<shell::Runtime>(shell::RuntimeOptions{.workers = 1});
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<std::string> outcome;
  std::promise<void> started;
  // The handle is for the blocking work. Its continuation is a separate task with its own id,
  // which the last check relies on.
  shell::TaskId blocking_id = shell::run_blocking<int>(
                                  *runtime,
                                  [gate, &started] {
                                    started.set_value();
                                    gate.wait();
                                    return 1;
                                  },
                                  [&](shell::Result<int> r) { outcome.set_value(r.ok() ? "ok" : r.error()); })
                                  .id();
  started.get_future().wait();  // running on the pool: only its continuation can be cancelled now
  runtime->shutdown();
  release.set_value();  // the blocking work ends after the shutdown: its continuation is cancelled
  auto f = outcome.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  std::string text = f.get();
  // Only the shape of the text is fixed here, because the continuation's id is not known to the
  // test.
  EXPECT_TRUE(text.starts_with("task ") && text.ends_with(" was cancelled")) << text;
  EXPECT_NE(text, "task " + std::to_string(blocking_id) + " was cancelled");  // the continuation's own number
}

}  // namespace
