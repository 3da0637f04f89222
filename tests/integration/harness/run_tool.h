// Runs an outside program (xdotool, xclip, gdbus, ...) from a harness while
// the main loop keeps running, since the program may need this process to
// answer (the clipboard owner, a D-Bus menu, a dialog). Header-only, so every
// harness that has this folder on its include path gets it.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_driver.h"
#include "shell/base/gobject_ptr.h"

namespace harness {

// The program's standard output, or nothing when it could not start, failed,
// or ran past 20 s (it is then killed).
inline std::optional<std::string> run_tool(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  auto process = shell::GObjectPtr<GSubprocess>::adopt(g_subprocess_newv(
      args.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr));
  if (!process) return std::nullopt;
  struct Done {
    bool finished = false;
    bool ok = false;
    std::string out;
  };
  using DoneRef = std::shared_ptr<Done>;
  // The callback holds its own reference: it may come after we stop waiting.
  auto done = std::make_shared<Done>();
  g_subprocess_communicate_utf8_async(
      process.get(), nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<DoneRef> held = shell::take_back<DoneRef>(data);
        Done& d = **held;
        shell::GUniquePtr<gchar> out;
        d.ok = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, shell::out_ptr(out), nullptr,
                                                    nullptr) &&
               g_subprocess_get_successful(G_SUBPROCESS(source));
        if (out) d.out = out.get();
        d.finished = true;
      },
      shell::hand_over(std::make_unique<DoneRef>(done)));
  if (!iterate_until([&] { return done->finished; }, 20)) g_subprocess_force_exit(process.get());
  iterate_until([&] { return done->finished; }, 5);
  if (!done->ok) return std::nullopt;
  return done->out;
}

}  // namespace harness
