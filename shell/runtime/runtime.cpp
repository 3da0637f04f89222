#include "shell/runtime/runtime.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/base/fatal.h"

namespace shell {

std::string cancelled_text(TaskId id) { return "task " + std::to_string(id) + " was cancelled"; }

namespace {
struct Queued {
  TaskId id;
  std::unique_ptr<TaskBody> body;
};
}  // namespace

struct Runtime::State {
  RuntimeOptions options;
  std::atomic<TaskId> next_id{1};

  // One lock for both queues and the pool's book-keeping.
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable blocking_ready;
  std::deque<Queued> queue;
  std::deque<Queued> blocking_queue;
  bool shutting_down = false;
  unsigned blocking_threads = 0;
  unsigned blocking_idle = 0;
  std::vector<pthread_t> workers;
  // Threads watching for work before they park (counted under the lock), and
  // the queues' lengths, which they read without it.
  std::size_t worker_watchers = 0;
  std::size_t blocking_watchers = 0;
  std::atomic<std::size_t> queued{0};
  std::atomic<std::size_t> blocking_queued{0};
};

namespace {

using State = Runtime::State;

// Waking a parked thread costs tens of microseconds on a virtual machine, and
// a task's steps follow each other closely: the blocking work, then its
// continuation on a worker, then the next call a round trip to the page
// later. So a thread that runs out of work watches for more for a while
// before it parks. It yields while it watches: the thread it just woke is
// often placed on its own processor and must not wait for the watch to end.
// Called and returns with `lock` held.
constexpr std::chrono::microseconds kWatchBeforeParking{400};

void watch_briefly(std::unique_lock<std::mutex>& lock, std::size_t& watchers,
                   const std::atomic<std::size_t>& queued) {
  ++watchers;
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kWatchBeforeParking;
  while (queued.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) sched_yield();
  lock.lock();
  --watchers;
}

void cancel_all(std::deque<Queued>& tasks) {
  for (auto& t : tasks) t.body->cancel(t.id, cancelled_text(t.id));
  tasks.clear();
}

struct ThreadArg {
  std::shared_ptr<State> state;
};

void* worker_main(void* arg) {
  std::unique_ptr<ThreadArg> owned(static_cast<ThreadArg*>(arg));
  State* state = owned->state.get();
  std::unique_lock lock(state->mutex);
  for (;;) {
    if (state->queue.empty() && !state->shutting_down) watch_briefly(lock, state->worker_watchers, state->queued);
    state->work_ready.wait(lock, [&] { return state->shutting_down || !state->queue.empty(); });
    if (state->queue.empty()) return nullptr;  // shutting down, nothing left to run
    Queued task = std::move(state->queue.front());
    state->queue.pop_front();
    state->queued.store(state->queue.size(), std::memory_order_relaxed);
    lock.unlock();
    task.body->run(task.id);
    task.body.reset();
    lock.lock();
  }
}

void* blocking_main(void* arg) {
  std::unique_ptr<ThreadArg> owned(static_cast<ThreadArg*>(arg));
  State& state = *owned->state;
  const auto keep_alive = std::chrono::milliseconds(state.options.blocking_keep_alive_ms);
  std::unique_lock lock(state.mutex);
  for (;;) {
    if (state.blocking_queue.empty() && !state.shutting_down)
      watch_briefly(lock, state.blocking_watchers, state.blocking_queued);
    if (state.blocking_queue.empty()) {
      ++state.blocking_idle;
      bool woke = state.blocking_ready.wait_for(lock, keep_alive, [&] {
        return state.shutting_down || !state.blocking_queue.empty();
      });
      --state.blocking_idle;
      if (!woke || state.blocking_queue.empty()) break;  // idle too long, or shutting down
    }
    Queued task = std::move(state.blocking_queue.front());
    state.blocking_queue.pop_front();
    state.blocking_queued.store(state.blocking_queue.size(), std::memory_order_relaxed);
    lock.unlock();
    task.body->run(task.id);
    task.body.reset();
    lock.lock();
  }
  --state.blocking_threads;
  return nullptr;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options) : state_(std::make_shared<State>()) {
  state_->options = options;
  unsigned n = options.workers ? options.workers : std::max(1u, std::thread::hardware_concurrency());
  state_->workers.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    pthread_t thread;
    auto arg = std::make_unique<ThreadArg>(ThreadArg{state_});
    int rc = pthread_create(&thread, nullptr, worker_main, arg.get());
    if (rc != 0) fatal(std::string("failed to spawn an async worker thread: ") + std::strerror(rc));
    arg.release();  // the thread owns it now
    state_->workers.push_back(thread);
  }
}

Runtime::~Runtime() { shutdown(); }

TaskHandle Runtime::spawn(std::unique_ptr<TaskBody> task) {
  TaskId id = state_->next_id.fetch_add(1);
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->shutting_down) {
      state_->queue.push_back({id, std::move(task)});
      state_->queued.store(state_->queue.size(), std::memory_order_relaxed);
      // A watching thread takes it without being woken.
      if (state_->queue.size() > state_->worker_watchers) state_->work_ready.notify_one();
      return TaskHandle(id);
    }
  }
  task->cancel(id, cancelled_text(id));
  return TaskHandle(id);
}

TaskHandle Runtime::spawn_blocking(std::unique_ptr<TaskBody> task) {
  TaskId id = state_->next_id.fetch_add(1);
  std::unique_lock lock(state_->mutex);
  if (!state_->shutting_down) {
    state_->blocking_queue.push_back({id, std::move(task)});
    state_->blocking_queued.store(state_->blocking_queue.size(), std::memory_order_relaxed);
    if (state_->blocking_watchers >= state_->blocking_queue.size()) return TaskHandle(id);
    if (state_->blocking_watchers + state_->blocking_idle >= state_->blocking_queue.size()) {
      state_->blocking_ready.notify_one();
      return TaskHandle(id);
    }
    if (state_->blocking_threads < state_->options.max_blocking_threads) {
      auto arg = std::make_unique<ThreadArg>(ThreadArg{state_});
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      pthread_t thread;
      int rc = pthread_create(&thread, &attr, blocking_main, arg.get());
      pthread_attr_destroy(&attr);
      if (rc == 0) {
        arg.release();  // the thread owns it now
        ++state_->blocking_threads;
        return TaskHandle(id);
      }
    }
    // No new thread: a pool thread picks it up when free. With no pool thread
    // at all, the task could never run, so it is cancelled like at shutdown.
    if (state_->blocking_threads > 0) return TaskHandle(id);
    task = std::move(state_->blocking_queue.back().body);
    state_->blocking_queue.pop_back();
    state_->blocking_queued.store(state_->blocking_queue.size(), std::memory_order_relaxed);
  }
  lock.unlock();
  task->cancel(id, cancelled_text(id));
  return TaskHandle(id);
}

void Runtime::shutdown() {
  std::deque<Queued> queued, blocking;
  std::vector<pthread_t> workers;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->shutting_down) return;
    state_->shutting_down = true;
    queued.swap(state_->queue);
    blocking.swap(state_->blocking_queue);
    state_->queued.store(0);
    state_->blocking_queued.store(0);
    workers.swap(state_->workers);
    state_->work_ready.notify_all();
    state_->blocking_ready.notify_all();
  }
  cancel_all(queued);
  cancel_all(blocking);
  for (pthread_t t : workers) {
    if (pthread_equal(t, pthread_self())) {
      pthread_detach(t);  // shut down from one of our own tasks
      continue;
    }
    pthread_join(t, nullptr);
  }
}

namespace {
std::atomic<bool> g_process_runtime_made{false};
}

Runtime& async_runtime() {
  static Runtime runtime;
  g_process_runtime_made.store(true);
  return runtime;
}

TaskHandle spawn_async(std::unique_ptr<TaskBody> task) { return async_runtime().spawn(std::move(task)); }

void shutdown_async_runtime() {
  if (g_process_runtime_made.load()) async_runtime().shutdown();
}

}  // namespace shell
