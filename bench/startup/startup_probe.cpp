// The program's start-up, assembled as the product does it, that also says
// when the start page has finished loading: "setup" when the set-up hook
// runs, "loaded" at the first load-finished of window "main".
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>

#include "lumivane/asset_tables.h"
#include "lumivane/context.h"
#include "shell/app/webview.h"
#include "src/app/app_builder.h"

namespace {

void mark(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) mark("loaded");
}

shell::Status probe_setup(shell::App& app) {
  mark("setup");
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  g_signal_connect(shell::window_webview(*window), "load-changed", G_CALLBACK(on_load_changed), nullptr);
  return shell::ok_status();
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  // The program's own composition; the probe's set-up hook marks the moments
  // the benchmark times.
  shell::AppBuilder builder =
      lumivane::assemble_app_builder(std::make_shared<lumivane::GameDetectorState>(), probe_setup);
  auto app = shell::build_app(std::move(builder), lumivane::generate_context(lumivane::make_asset_store()));
  if (!app) return 1;
  shell::run_app(std::move(app).value());
}
