/*
 * Calls the app and path command maps through modules_test::run, which invokes one command by
 * module and name and returns its answer. App commands answer from the generated context. Path
 * commands join, normalise and split paths, and resolve files under a base directory that ends in
 * the given identifier.
 */
#include <gtest/gtest.h>

#include "lumivane/context.h"
#include "run_command.h"
#include "shell/assets/asset_store.h"
#include "shell/context/app_context.h"
#include "shell/modules/core/core_modules.h"

namespace {

using modules_test::run;

TEST(AppCommands, AnswersFromThePackageAndConfiguration) {
  // The context is generated with an empty asset store.
  const shell::AppContext context = lumivane::generate_context(shell::AssetStore({}, {}, {}));
  shell::CommandMap app = shell::app_commands(context);
  const std::pair<const char*, const char*> cases[] = {
      {"name", R"("Lumivane")"},
      {"version", R"("1.0.3")"},
      {"identifier", R"("com.lumivane.desktop")"},
      {"supports_multiple_windows", "true"},
  };
  for (auto [name, json] : cases) {
    shell::CommandAnswer got = run(app, "app", name);
    EXPECT_TRUE(got.ok) << name;
    EXPECT_EQ(got.payload, json) << name;
  }
  // Only success is checked here, not the value.
  EXPECT_TRUE(run(app, "app", "ostrel_version").ok);
  // A space makes the event name invalid, and the error names the full command,
  // "plugin:app|register_listener".
  shell::CommandAnswer bad = run(app, "app", "register_listener", R"({"event":"x y","handler":1})");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.payload, "invalid argument `event` of command `plugin:app|register_listener`: not a valid event name");
}

TEST(PathCommands, AnswersAndErrors) {
  shell::CommandMap path = shell::path_commands("com.example.test");
  // Each row: command name, JSON arguments, expected ok, expected payload. For example, "/a" + "b"
  // + "../c" joins to "/a/c" because ".." removes "b". An extension with no match is an error, not
  // an empty string.
  const std::tuple<const char*, const char*, bool, const char*> cases[] = {
      {"join", R"({"paths":["/a","b","../c"]})", true, R"("/a/c")"},
      {"normalize", R"({"path":"/a//b/./c/.."})", true, R"("/a/b")"},
      {"dirname", R"({"path":"/a/b"})", true, R"("/a")"},
      {"basename", R"({"path":"/a/b.txt","ext":"txt"})", true, R"("b")"},
      {"extname", R"({"path":"/a/b.txt"})", true, R"("txt")"},
      {"extname", R"({"path":"/a/b"})", false, "the path \"/a/b\" has no extension"},
      {"is_absolute", R"({"path":"a"})", true, "false"},
      {"join", R"({"paths":"a"})", false,
       "invalid argument `paths` of command `plugin:path|join`: expected a list of strings, found string"},
      {"resolve_directory", R"({"directory":99})", false, "unknown base directory 99"},
      {"resolve_directory", R"({"directory":14,"path":"/etc"})", false,
       "invalid argument `path` of command `plugin:path|resolve_directory`: must be relative to the base directory"},
  };
  for (auto [name, args, ok, json] : cases) {
    shell::CommandAnswer got = run(path, "path", name, args);
    EXPECT_EQ(got.ok, ok) << name << " " << args;
    EXPECT_EQ(got.payload, json) << name << " " << args;
  }
  // A relative path resolves to a full path ending in the identifier followed by that path; only
  // the end is compared.
  shell::CommandAnswer data = run(path, "path", "resolve_directory", R"({"directory":14,"path":"saves/x.json"})");
  ASSERT_TRUE(data.ok) << data.payload;
  EXPECT_TRUE(data.payload.ends_with(R"(/com.example.test/saves/x.json")")) << data.payload;
}

}  // namespace
