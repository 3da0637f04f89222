// The context generator's input checks: a mistake in config/app.json stops
// the build with a message instead of silently falling back to a default.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tools/context_generator/config_emitter.h"
#include "tools/context_generator/cpp_text.h"
#include "tools/context_generator/window_keys.h"

namespace {

namespace cg = context_generator;
using Json = nlohmann::ordered_json;

// Each window object is emitted on its own. An empty error means it must be accepted; otherwise
// the InputError message must contain that text.
TEST(ContextGeneratorInput, WindowKeysAreCheckedByKind) {
  struct Case {
    const char* window;
    const char* error;  // part of the message; empty when accepted
  };
  const Case cases[] = {
      {R"({"title": "T", "width": 10, "theme": "Dark", "devtools": true})", ""},
      {R"({"backgroundColor": "#102030", "preventOverflow": {"width": 4, "height": 5}})", ""},
      {R"({"x": null, "minWidth": null})", ""},
      {R"({"tittle": "T"})", "unknown window key \"tittle\""},
      {R"({"width": "800"})", "window key \"width\": expected a number"},
      {R"({"resizable": 1})", "window key \"resizable\": expected true or false"},
      {R"({"title": null})", "cannot be unset"},
      {R"({"scrollBarStyle": "fancy"})", "scrollBarStyle"},
      {R"({"backgroundColor": "#12345"})", "backgroundColor"},
      {R"({"dataStoreIdentifier": [1, 2]})", "16 bytes"},
  };
  for (const Case& c : cases) {
    const Json window = Json::parse(c.window);
    if (*c.error == '\0') {
      EXPECT_NO_THROW((void)cg::emit_window_config(window, "w")) << c.window;
    } else {
      try {
        (void)cg::emit_window_config(window, "w");
        ADD_FAILURE() << "accepted " << c.window;
      } catch (const cg::InputError& error) {
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      }
    }
  }
  // Pins the key table at 63 keys, so adding or removing a key changes this test.
  EXPECT_EQ(cg::window_key_count(), 63u);
}

TEST(ContextGeneratorInput, EmitsOnlyTheGivenKeys) {
  const std::string out = cg::emit_window_config(Json::parse(R"({"minWidth": 900, "theme": "dark"})"), "w");
  // Only the given keys are emitted, one assignment per line on the named variable. Numbers come
  // out as double literals and "dark" as the enum value.
  EXPECT_EQ(out, "  w.min_width = 900.0;\n  w.theme = shell::Theme::dark;\n");
}

TEST(ContextGeneratorInput, DocumentErrors) {
  // The real configuration file must pass before each case below breaks one value in a copy of it.
  const Json good = Json::parse(cg::read_file(LUMIVANE_SOURCE_DIR "/config/app.json"));
  EXPECT_NO_THROW((void)cg::emit_config(good));

  struct Case {
    const char* pointer;
    Json value;
    const char* error;
  };
  const Case cases[] = {
      {"/version", "1.0", "is not a semantic version"},
      {"/version", "01.0.3", "is not a semantic version"},
      {"/globalBridge", "yes", "expected true or false"},
      {"/plugins", Json::array(), "expected an object"},
      {"/packaging/android/minSdkVersion", -1, "unsigned 32-bit"},
      {"/unexpected", 1, "unknown key \"unexpected\""},
  };
  for (const Case& c : cases) {
    Json document = good;
    // The pointer replaces one value; for "/unexpected" it adds a new top-level key.
    document[Json::json_pointer(c.pointer)] = c.value;
    try {
      (void)cg::emit_config(document);
      ADD_FAILURE() << "accepted " << c.pointer;
    } catch (const cg::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  Json missing = good;
  missing.erase("identifier");
  // Removing a required key also throws.
  EXPECT_THROW((void)cg::emit_config(missing), cg::InputError);
}

TEST(ContextGeneratorInput, LiteralsRoundTrip) {
  // Byte 0x01 becomes octal \001, and '?' is escaped as \? so it cannot start a trigraph.
  EXPECT_EQ(cg::cpp_string("a\"b\\c\n\x01?"), R"("a\"b\\c\n\001\?")");
  // The text contains )js followed by a quote, which would end a raw string delimited by js, so
  // js0 is used instead. The sv suffix makes the literal a string_view.
  EXPECT_EQ(cg::cpp_raw_string_view("x)js\"y"), "R\"js0(x)js\"y)js0\"sv");
  // Whole numbers keep ".0" so the literal stays a double; 0.1 prints with 17 significant digits,
  // enough to read back the same value.
  EXPECT_EQ(cg::cpp_double(1280), "1280.0");
  EXPECT_EQ(cg::cpp_double(0.1), "0.10000000000000001");
}

}  // namespace
