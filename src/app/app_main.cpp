#include "src/app/app_main.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "shell/app/app.h"
#include "shell/base/fatal.h"
#include "shell/base/log_line.h"
#include "src/app/app_builder.h"
#include "src/app/argument_list.h"
#include "src/app/initial_deep_link.h"
#include "src/game_detector/state.h"
#include "src/tray/tray.h"

namespace lumivane {

namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
constexpr const char* kContextThreadName = "gen-app-context";  // at most 15 bytes

// A closed standard stream would let the next open() take its number, and our
// log lines would land in that file; park it on the null device instead.
void reopen_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) std::abort();
    if (null_fd != fd) {
      if (::dup2(null_fd, fd) < 0) std::abort();
      ::close(null_fd);
    }
  }
}

using ContextSlot = std::optional<shell::AppContext>;

struct ContextJob {
  shell::AssetStore store;
  std::shared_ptr<ContextSlot> slot;
};

void* context_thread_main(void* raw_job) {
  std::unique_ptr<ContextJob> job(static_cast<ContextJob*>(raw_job));
  pthread_setname_np(pthread_self(), kContextThreadName);
  job->slot->emplace(generate_context_once(std::move(job->store)));
  return nullptr;
}

// Generates the context on a thread of its own with an 8 MiB stack and waits
// for it at once.
shell::AppContext make_context(shell::AssetStore store) {
  auto slot = std::make_shared<ContextSlot>();
  auto job = std::make_unique<ContextJob>(ContextJob{std::move(store), slot});

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, context_thread_main, job.get());
  pthread_attr_destroy(&attributes);
  if (rc != 0) shell::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  job.release();  // the thread owns it now

  pthread_join(thread, nullptr);
  shell::AppContext context = std::move(**slot);
  slot.reset();
  return context;
}

}  // namespace

void app_main(std::span<char* const> argv) {
  reopen_closed_standard_streams();
  // A reader that went away makes the write fail (and the writer report it)
  // instead of killing the process silently.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> arguments = collect_arguments(argv);
  shell::write_log_line("🔍 [Boot] CLI args: " + format_argument_list(arguments));

  if (std::optional<std::size_t> index = find_deep_link(arguments)) {
    const std::string& link = arguments[*index];
    shell::write_log_line("🎯 [DeepLink/CLI] Capturado: " + link);
    lock_initial_deep_link().link() = link;
  }

  auto detector_state = std::make_shared<GameDetectorState>();

  shell::AppBuilder builder = assemble_app_builder(std::move(detector_state), setup_app);

  shell::AppContext context = make_context(make_asset_store());

  auto app = shell::build_app(std::move(builder), std::move(context));
  if (!app) shell::fatal("Error al iniciar Lumivane: " + app.error());
  shell::run_app(std::move(app).value());
}

}  // namespace lumivane
