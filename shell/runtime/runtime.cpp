#include "shell/runtime/runtime.h"

#include <pthread.h>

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
};

namespace {

using State = Runtime::State;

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
    state->work_ready.wait(lock, [&] { return state->shutting_down || !state->queue.empty(); });
    if (state->queue.empty()) return nullptr;  // shutting down, nothing left to run
    Queued task = std::move(state->queue.front());
    state->queue.pop_front();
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
      state_->work_ready.notify_one();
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
    if (state_->blocking_idle >= state_->blocking_queue.size()) {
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
