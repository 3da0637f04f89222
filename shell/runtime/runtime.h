// The async task run time: a fixed set of worker threads for short tasks, and
// a blocking pool, grown on demand, for work that may block a thread for long.
//
// A task is spawned and its handle may be dropped at once: nothing has to wait
// for it. Every task either runs or, when the run time shuts down before it
// could run, is cancelled: its cancel action gets the text
// "task <number> was cancelled", so a task that carries a reply can still
// answer it. Work moved to the blocking pool continues on a worker when it is
// done (`run_blocking`), so a waiting task never holds a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/base/result.h"

namespace shell {

using TaskId = std::uint64_t;

// One unit of work. Exactly one of run() and cancel() is called, once.
class TaskBody {
 public:
  virtual ~TaskBody() = default;
  virtual void run(TaskId id) = 0;
  virtual void cancel(TaskId id, std::string reason) = 0;
};

namespace detail {
template <typename Run, typename Cancel>
class LambdaTask final : public TaskBody {
 public:
  LambdaTask(Run run, Cancel cancel) : run_(std::move(run)), cancel_(std::move(cancel)) {}
  void run(TaskId id) override { run_(id); }
  void cancel(TaskId id, std::string reason) override { cancel_(id, std::move(reason)); }

 private:
  Run run_;
  Cancel cancel_;
};
}  // namespace detail

// run(TaskId) and cancel(TaskId, std::string); both may own move-only values.
template <typename Run, typename Cancel>
std::unique_ptr<TaskBody> make_task(Run run, Cancel cancel) {
  return std::make_unique<detail::LambdaTask<Run, Cancel>>(std::move(run), std::move(cancel));
}

// What spawning gives back. Dropping it detaches nothing and waits for nothing.
class TaskHandle {
 public:
  explicit TaskHandle(TaskId id) : id_(id) {}
  [[nodiscard]] TaskId id() const { return id_; }

 private:
  TaskId id_;
};

// The text a cancelled task answers with.
std::string cancelled_text(TaskId id);

struct RuntimeOptions {
  unsigned workers = 0;                // 0: one per processor
  unsigned max_blocking_threads = 64;  // the blocking pool never grows beyond this
  unsigned blocking_keep_alive_ms = 10'000;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();  // shuts down

  TaskHandle spawn(std::unique_ptr<TaskBody> task);
  TaskHandle spawn_blocking(std::unique_ptr<TaskBody> task);

  // Stops taking work, cancels every task that has not started, and waits for
  // the workers to finish the task they are running. Tasks already running on
  // the blocking pool finish on their own. Idempotent.
  void shutdown();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Runs `work()` on the blocking pool, then `then(Result<T>)` on a worker. If
// either step is cancelled by a shutdown, `then` gets the cancel text instead
// (run on the thread that cancelled it).
template <typename T, typename Work, typename Then>
TaskHandle run_blocking(Runtime& runtime, Work work, Then then) {
  struct Shared {
    Work work;
    Then then;
  };
  auto shared = std::make_shared<Shared>(Shared{std::move(work), std::move(then)});
  Runtime* rt = &runtime;
  return runtime.spawn_blocking(make_task(
      [shared, rt](TaskId) {
        std::optional<T> value(shared->work());
        rt->spawn(make_task(
            [shared, value = std::move(value)](TaskId) mutable {
              shared->then(Result<T>(std::move(*value)));
            },
            [shared](TaskId, std::string reason) { shared->then(Result<T>(Error{std::move(reason)})); }));
      },
      [shared](TaskId, std::string reason) { shared->then(Result<T>(Error{std::move(reason)})); }));
}

// The process's run time, made on first use.
Runtime& async_runtime();
// spawn on the process's run time.
TaskHandle spawn_async(std::unique_ptr<TaskBody> task);
// Shuts the process's run time down, if it was ever made (the bridge does
// this when the application is torn down).
void shutdown_async_runtime();

}  // namespace shell
