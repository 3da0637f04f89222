#include <cstdlib>
#include <string>

#include "shell/acl/user_dirs.h"
#include "shell/app/app_internal.h"
#include "shell/app/termination_signals.h"
#include "shell/assets/asset_provider.h"
#include "shell/base/fatal.h"

void std::default_delete<shell::App>::operator()(shell::App* app) const { delete app; }

namespace shell {

App::App(AppBuilder::Impl&& builder, AppContext&& context)
    : setup(std::move(builder)), context(std::move(context)) {}

App::~App() {
  while (!kept_until_exit.empty()) kept_until_exit.pop_back();
  // Windows first: their web views use the web context and the hooks' state.
  windows.clear();
  web_context = {};
}

namespace {

// GTK with no application identifier: no single-instance registration, so
// every launch stays an independent process.
void init_gtk_or_die() {
  GUniquePtr<GError> error;
  if (gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, out_ptr(error))) return;
  std::string text = error_message(error, "unknown error");
  // GTK leaves the display name out of its message; name it, as users need it.
  if (text.ends_with(": ")) {
    const char* display = g_getenv("DISPLAY");
    text += display ? display : "";
  }
  fatal("Failed to initialize gtk backend!: " + text);
}

Status start_plugin(App& app, Plugin& plugin) {
  const nlohmann::ordered_json* settings = nullptr;
  const auto& plugins = app.context.config.plugins;
  if (plugins.is_object()) {
    auto it = plugins.find(std::string(plugin.name()));
    if (it != plugins.end()) settings = &*it;
  }
  Status started = plugin.start(app, settings);
  if (!started)
    return Error{"failed to start plugin \"" + std::string(plugin.name()) + "\": " + started.error()};
  return ok_status();
}

// First turn of the loop: set the application up, open its windows, then
// hand over to the product's setup hook.
gboolean on_loop_ready(gpointer data) {
  App& app = *static_cast<App*>(data);
  if (app.context.assets) app.context.assets->on_setup(app);
  for (const WindowConfig& config : app.context.config.windows) {
    if (!config.create) continue;
    Result<Window*> created = create_window(app, config);
    if (!created) fatal("Failed to setup app: " + created.error());
  }
  if (app.setup.setup_hook) {
    Status status = app.setup.setup_hook(app);
    if (!status) fatal("Failed to setup app: " + status.error());
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

Result<std::unique_ptr<App>> build_app(AppBuilder&& builder, AppContext&& context) {
  // The web engine's folders and the file-system scope's all hang on the
  // user's base folders; without a home there are none to offer.
  if (Result<BaseDirs> folders = user_base_dirs(); !folders) return Error{folders.error()};
  init_gtk_or_die();
  auto app = std::make_unique<App>(std::move(builder.impl()), std::move(context));
  app->loop.reset(g_main_loop_new(nullptr, FALSE));

  app->core_plugins = std::move(app->setup.core_plugins);
  for (auto& plugin : app->core_plugins) {
    Status started = start_plugin(*app, *plugin);
    if (!started) return Error{started.error()};
  }
  for (auto& plugin : app->setup.plugins) {
    Status started = start_plugin(*app, *plugin);
    if (!started) return Error{started.error()};
  }
  return app;
}

void run_app(std::unique_ptr<App> app) {
  std::optional<int> ended_by;
  int status = 0;
  {
    // Kept through the clean-up, so a second request cannot cut it short.
    TerminationSignalWatch termination([&app, &ended_by](int signal) {
      if (!app || app->exit_status || ended_by) return;
      ended_by = signal;
      g_main_loop_quit(app->loop.get());
    });
    if (!app->exit_status) {
      g_idle_add_full(G_PRIORITY_DEFAULT, on_loop_ready, app.get(), nullptr);
      g_main_loop_run(app->loop.get());
    }
    status = app->exit_status.value_or(0);
    app.reset();
  }
  if (ended_by) end_by_signal(*ended_by);
  std::exit(status);
}

void request_exit(App& app, int status) {
  if (!app.exit_status) app.exit_status = status;
  if (app.loop) g_main_loop_quit(app.loop.get());
}

const AppContext& app_context(const App& app) { return app.context; }

void keep_until_exit(App& app, std::shared_ptr<void> resource) {
  app.kept_until_exit.push_back(std::move(resource));
}

Plugin* find_plugin(App& app, std::string_view name) {
  for (auto* list : {&app.core_plugins, &app.setup.plugins})
    for (auto& plugin : *list)
      if (plugin->name() == name) return plugin.get();
  return nullptr;
}

std::shared_ptr<void> managed_state_erased(const App& app, std::type_index type) {
  auto it = app.setup.state.find(type);
  return it == app.setup.state.end() ? nullptr : it->second;
}

void emit_event(App& app, std::string_view event, const nlohmann::ordered_json& payload) {
  if (app.event_emitter) app.event_emitter(app, event, payload);
}

void add_webview_created_hook(App& app, WebviewCreatedHook hook) {
  if (hook) app.webview_created_hooks.push_back(hook);
}

void set_event_emitter(App& app, EventEmitter emitter) { app.event_emitter = emitter; }

const std::string& invoke_key(const App& app) { return app.setup.invoke_key; }

CommandHandler command_handler(const App& app) { return app.setup.command_handler; }

}  // namespace shell
