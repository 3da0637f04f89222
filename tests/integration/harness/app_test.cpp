// The shell's application API against a real GTK/WebKit session: plugin
// order and settings, managed state, the invoke key, the loop's set-up
// order, window operations and events, and how the process ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness/asset_tables.h"
#include "page_driver.h"
#include "shell/app/webview.h"
#include "shell/assets/asset_store.h"
#include "shell/composition/new_app_builder.h"
#include "shell/context/app_context.h"
#include "shell/modules/service_plugins.h"

namespace {

std::vector<std::string> started;
std::vector<std::string> settings_seen;

class RecordingPlugin final : public shell::Plugin {
 public:
  RecordingPlugin(std::string name, std::string error = "") : name_(std::move(name)), error_(std::move(error)) {}
  std::string_view name() const override { return name_; }
  shell::Status start(shell::App&, const nlohmann::ordered_json* settings) override {
    started.push_back(name_);
    settings_seen.push_back(settings ? settings->dump() : "none");
    if (!error_.empty()) return shell::Error{error_};
    return shell::ok_status();
  }

 private:
  std::string name_;
  std::string error_;
};

shell::AppContext fixture_context() {
  shell::AppContext context;
  context.config.identifier = "org.example.shell-test";
  shell::WindowConfig main;
  main.title = "Shell test";
  main.center = true;
  context.config.windows.push_back(main);
  context.config.plugins = nlohmann::ordered_json::parse(R"({"b":{"x":1},"c":null})");
  context.assets = std::make_unique<shell::AssetStore>(harness::make_asset_store());
  return context;
}

TEST(AppBuilder, InvokeKeysAreRandomPerBuilder) {
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    shell::AppBuilder builder = shell::new_app_builder();
    auto app = shell::build_app(std::move(builder), shell::AppContext{});
    ASSERT_TRUE(app.ok()) << app.error();
    const std::string& key = shell::invoke_key(*app.value());
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 4u);
}

TEST(AppBuilder, PluginsStartInOrderWithTheirSettings) {
  started.clear();
  settings_seen.clear();
  shell::AppBuilder builder = shell::new_app_builder();
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("a"));
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("b"));
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("c"));
  // Same name: the earlier entry goes, the new one runs last.
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("a"));
  auto app = shell::build_app(std::move(builder), fixture_context());
  ASSERT_TRUE(app.ok()) << app.error();
  // Core plugins start first; look at ours only.
  std::vector<std::string> ours, ours_settings;
  for (std::size_t i = 0; i < started.size(); ++i)
    if (started[i].size() == 1) ours.push_back(started[i]), ours_settings.push_back(settings_seen[i]);
  EXPECT_EQ(ours, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(ours_settings, (std::vector<std::string>{"{\"x\":1}", "null", "none"}));
  EXPECT_NE(shell::find_plugin(*app.value(), "a"), nullptr);
  EXPECT_EQ(shell::find_plugin(*app.value(), "zz"), nullptr);
}

TEST(AppBuilder, FirstFailingPluginStopsTheBuild) {
  started.clear();
  shell::AppBuilder builder = shell::new_app_builder();
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("a"));
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("b", "no scanner"));
  shell::register_plugin(builder, std::make_unique<RecordingPlugin>("c"));
  auto app = shell::build_app(std::move(builder), fixture_context());
  ASSERT_FALSE(app.ok());
  EXPECT_NE(app.error().find("\"b\""), std::string::npos) << app.error();
  EXPECT_NE(app.error().find("no scanner"), std::string::npos) << app.error();
  EXPECT_EQ(started.back(), "b");
}

struct Counter {
  int value = 0;
};

TEST(AppBuilder, OneManagedValuePerType) {
  shell::AppBuilder builder = shell::new_app_builder();
  auto first = std::make_shared<Counter>(Counter{1});
  EXPECT_TRUE(shell::manage_state(builder, first));
  EXPECT_FALSE(shell::manage_state(builder, std::make_shared<Counter>(Counter{2})));
  auto app = shell::build_app(std::move(builder), shell::AppContext{});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(shell::get_managed_state<Counter>(*app.value()), first);
  EXPECT_EQ(shell::get_managed_state<std::string>(*app.value()), nullptr);
}

TEST(DeepLinkPlugin, RecordsOneStartupLinkOfItsSchemes) {
  auto schemes = shell::deep_link_schemes(nullptr);
  ASSERT_TRUE(schemes.ok());
  EXPECT_TRUE(schemes.value().empty());
  nlohmann::ordered_json settings = nlohmann::ordered_json::parse(R"({"desktop":{"schemes":["lumivane"]}})");
  schemes = shell::deep_link_schemes(&settings);
  ASSERT_TRUE(schemes.ok());
  EXPECT_EQ(schemes.value(), std::vector<std::string>{"lumivane"});
  for (const char* bad : {R"([])", R"({"desktop":[]})", R"({"desktop":{"schemes":[1]}})"}) {
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(bad);
    EXPECT_FALSE(shell::deep_link_schemes(&value).ok()) << bad;
  }

  const std::vector<std::string> known{"lumivane"};
  using Args = std::vector<std::string>;
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "lumivane://a"}, known), "lumivane://a");
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "LUMIVANE://a"}, known), "LUMIVANE://a");
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "lumivane:x"}, known), "lumivane:x");
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app"}, known), std::nullopt);
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "--x", "lumivane://a"}, known), std::nullopt);
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "other://a"}, known), std::nullopt);
  EXPECT_EQ(shell::startup_deep_link(Args{"/bin/app", "not a link"}, known), std::nullopt);
  EXPECT_EQ(shell::startup_deep_link(Args{"lumivane://self"}, known), std::nullopt);
}

// --- The loop: each case ends the process, so each runs as a death test. ---

[[noreturn]] void run_with_setup(shell::SetupHook hook, shell::WindowEventHook events = nullptr) {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::set_setup_hook(builder, hook);
  if (events) shell::add_window_event_hook(builder, events);
  auto app = shell::build_app(std::move(builder), fixture_context());
  if (!app.ok()) std::_Exit(90);
  shell::run_app(std::move(app).value());
}

TEST(RunApp, SetupSeesTheVisibleWindowAndExitStatusIsKept) {
  EXPECT_EXIT(run_with_setup([](shell::App& app) -> shell::Status {
                shell::Window* main = shell::get_window(app, "main");
                bool good = main && shell::window_label(*main) == "main" &&
                            shell::is_window_visible(*main).value() &&
                            std::string(gtk_window_get_title(shell::window_gtk(*main))) == "Shell test" &&
                            shell::window_webview(*main) && shell::window_content_manager(*main) &&
                            !shell::get_window(app, "other");
                shell::request_exit(app, good ? 7 : 9);
                return shell::ok_status();
              }),
              testing::ExitedWithCode(7), "");
}

TEST(RunApp, SetupErrorIsFatal) {
  EXPECT_EXIT(run_with_setup([](shell::App&) -> shell::Status { return shell::Error{"boom"}; }),
              testing::KilledBySignal(SIGABRT), "Failed to setup app: boom");
}

TEST(RunApp, HideShowAndVisibility) {
  EXPECT_EXIT(run_with_setup([](shell::App& app) -> shell::Status {
                shell::Window& main = *shell::get_window(app, "main");
                bool good = shell::hide_window(main).ok() && !shell::is_window_visible(main).value() &&
                            shell::show_window(main).ok() && shell::is_window_visible(main).value() &&
                            shell::focus_window(main).ok();
                shell::request_exit(app, good ? 3 : 4);
                return shell::ok_status();
              }),
              testing::ExitedWithCode(3), "");
}

int close_requests = 0;

TEST(RunApp, PreventedCloseKeepsTheWindow) {
  EXPECT_EXIT(run_with_setup(
                  [](shell::App& app) -> shell::Status {
                    shell::Window& main = *shell::get_window(app, "main");
                    gtk_window_close(shell::window_gtk(main));
                    // delete-event is delivered from the loop; wait for it.
                    bool asked = harness::iterate_until([] { return close_requests > 0; }, 10);
                    bool kept = asked && shell::get_window(app, "main") && shell::is_window_visible(main).value();
                    shell::request_exit(app, kept ? 5 : 6);
                    return shell::ok_status();
                  },
                  [](shell::Window&, shell::WindowEvent& event) {
                    if (event.kind == shell::WindowEvent::Kind::close_requested) {
                      ++close_requests;
                      event.prevent_close();
                    }
                  }),
              testing::ExitedWithCode(5), "");
}

int moves = 0;
int resizes = 0;

TEST(RunApp, ConfigureEventsTellMovesFromResizes) {
  EXPECT_EXIT(run_with_setup(
                  [](shell::App& app) -> shell::Status {
                    GtkWindow* gtk = shell::window_gtk(*shell::get_window(app, "main"));
                    // The first configure both places and sizes the window.
                    bool good = harness::iterate_until([] { return moves > 0 && resizes > 0; }, 10);
                    int moved_before = moves;
                    int resized_before = resizes;
                    gtk_window_resize(gtk, 700, 500);
                    good = good && harness::iterate_until([&] { return resizes > resized_before; }, 10) &&
                           moves == moved_before;
                    resized_before = resizes;
                    gtk_window_move(gtk, 10, 20);
                    good = good && harness::iterate_until([&] { return moves > moved_before; }, 10) &&
                           resizes == resized_before;
                    shell::request_exit(app, good ? 0 : 1);
                    return shell::ok_status();
                  },
                  [](shell::Window&, shell::WindowEvent& event) {
                    if (event.kind == shell::WindowEvent::Kind::moved) ++moves;
                    if (event.kind == shell::WindowEvent::Kind::resized) ++resizes;
                  }),
              testing::ExitedWithCode(0), "");
}

int destroyed_events = 0;

TEST(RunApp, ClosingTheLastWindowEndsWithStatusZero) {
  EXPECT_EXIT(run_with_setup(
                  [](shell::App& app) -> shell::Status {
                    // The destroyed event must come before the exit; without it the status is 8.
                    std::atexit([] {
                      if (destroyed_events == 0) std::_Exit(8);
                    });
                    gtk_window_close(shell::window_gtk(*shell::get_window(app, "main")));
                    return shell::ok_status();
                  },
                  [](shell::Window&, shell::WindowEvent& event) {
                    if (event.kind == shell::WindowEvent::Kind::destroyed) ++destroyed_events;
                  }),
              testing::ExitedWithCode(0), "");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Re-execute for death tests: GTK and WebKit threads do not survive fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
