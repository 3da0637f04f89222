// Menu accelerators in GTK's notation, the tray commands' answers that need
// no display (argument errors, unknown numbers and ids), and indicator ids.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "run_command.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/menu_accelerator.h"
#include "shell/tray/indicator_id.h"

namespace {

// Every page-style modifier spelling for control gives <Control>, and a modifier named twice is
// written once. Letters are lower-cased, named keys are renamed (Enter to Return, Esc to Escape,
// "+" to plus), and GTK notation passes through unchanged. Each result is then parsed by GTK
// itself.
TEST(MenuAccelerator, PageNotationBecomesGtkNotation) {
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+Q", "<Control>q"},
      {"CommandOrControl+Shift+S", "<Control><Shift>s"},
      {"Ctrl+Cmd+K", "<Control>k"},  // one modifier named twice
      {"Alt+F4", "<Alt>F4"},
      {"Option+Enter", "<Alt>Return"},
      {"Super+space", "<Super>space"},
      {"Ctrl++", "<Control>plus"},
      {"Shift+Plus", "<Shift>plus"},
      {"F11", "F11"},
      {"Esc", "Escape"},
      {"<Control><Alt>Delete", "<Control><Alt>Delete"},  // GTK notation passes through
  };
  for (auto [page, gtk] : cases) {
    shell::Result<std::string> got = shell::gtk_accelerator_notation(page);
    ASSERT_TRUE(got) << page << ": " << got.error();
    EXPECT_EQ(got.value(), gtk) << page;
    // gtk_accelerator_parse leaves key at 0 when it cannot read the text, so a non-zero key means
    // GTK accepts the result.
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(got.value().c_str(), &key, &modifiers);
    EXPECT_NE(key, 0u) << page << " -> " << got.value() << " is not a key GTK knows";
  }
}

// An empty text, an unknown modifier and a trailing "+" with no key each give their exact error
// text.
TEST(MenuAccelerator, Faults) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "the accelerator is empty"},
      {"Hyper+Q", "unknown modifier \"Hyper\" in accelerator \"Hyper+Q\""},
      {"Ctrl+", "the accelerator \"Ctrl+\" has no key"},
  };
  for (auto [page, error] : cases) {
    shell::Result<std::string> got = shell::gtk_accelerator_notation(page);
    ASSERT_FALSE(got) << page;
    EXPECT_EQ(got.error(), error);
  }
}

// No display is initialised in this test. A valid id reaches the display check, while a bad or
// empty id, an unknown image id and wrongly typed options fail with their own errors instead.
// get_by_id answers null for an unknown id, while remove_by_id and set_visible answer errors.
TEST(TrayCommands, AnswersWithoutADisplay) {
  shell::ResourceTable resources;
  shell::CommandMap tray = shell::tray_commands(resources);
  const struct {
    const char* name;
    const char* args;
    bool ok;
    std::string payload;
  } cases[] = {
      {"new", R"({"options":{"id":"t1"}})", false, "the windowing toolkit has no display (not initialised)"},
      {"new", R"({"options":{"id":"bad/id"}})", false,
       "tray icon id \"bad/id\" may only hold letters, digits, \"-\" and \"_\""},
      {"new", R"({"options":{"id":""}})", false, "tray icon id is empty"},
      {"new", R"({"options":{"icon":7}})", false, "no image with id 7"},
      {"new", R"({"options":{"menu":"x"}})", false,
       "invalid argument `menu` of command `plugin:tray|new`: expected a resource id"},
      {"new", R"({"options":[1]})", false, "invalid argument `options` of command `plugin:tray|new`: expected an object"},
      {"get_by_id", R"({"id":"t1"})", true, "null"},
      {"get_by_id", "{}", false, "invalid argument `id` of command `plugin:tray|get_by_id`: missing required key"},
      {"remove_by_id", R"({"id":"t1"})", false, "no tray icon with id \"t1\""},
      {"set_visible", R"({"rid":3,"visible":true})", false, "no tray icon with id 3"},
      {"set_title", R"({"title":"x"})", false,
       "invalid argument `rid` of command `plugin:tray|set_title`: missing required key"},
  };
  for (const auto& c : cases) {
    shell::CommandAnswer got = modules_test::run(tray, "tray", c.name, c.args);
    EXPECT_EQ(got.ok, c.ok) << c.name << " " << c.args;
    EXPECT_EQ(got.payload, c.payload) << c.name << " " << c.args;
  }
}

// While a claim is held, the same id, or one that differs only in "-" versus "_", is refused.
TEST(IndicatorIds, OneIndicatorPerObjectPath) {
  {
    shell::Result<shell::IndicatorIdClaim> first = shell::claim_indicator_id("main-tray");
    ASSERT_TRUE(first);
    for (const char* same : {"main-tray", "main_tray"}) {
      shell::Result<shell::IndicatorIdClaim> again = shell::claim_indicator_id(same);
      ASSERT_FALSE(again) << same;
      EXPECT_EQ(again.error(), "a tray icon with id \"" + std::string(same) +
                                   "\" (or one spelt with \"_\" for \"-\") already exists");
    }
    EXPECT_TRUE(shell::claim_indicator_id("main-tray-2"));
  }
  // Both claims made in the block above were released when it ended, so the underscore spelling is
  // free again; an empty id is always refused.
  EXPECT_TRUE(shell::claim_indicator_id("main_tray")) << "a released id is free again";
  EXPECT_FALSE(shell::claim_indicator_id(""));
}

}  // namespace
