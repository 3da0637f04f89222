#include "src/app/hooks.h"

#include "shell/base/log_line.h"

namespace lumivane {

shell::Status setup_app(shell::App& app) {
  (void)app;
  shell::write_log_line("🚀 Lumivane Desktop iniciado");
  return shell::ok_status();
}

void hide_on_close(shell::Window& window, shell::WindowEvent& event) {
  (void)window;
  (void)event;
}

bool dispatch_command(shell::CommandInvocation&& invocation) {
  (void)invocation;
  return false;
}

}  // namespace lumivane
