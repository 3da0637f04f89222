// The tray's decisions on window "main", case by case, without a display.
#include "src/tray/tray_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane {
namespace {

using shell::MouseButton;
using shell::MouseButtonState;
using shell::TrayIconEvent;

// Records every window operation, answering as configured.
class RecordingActions final : public MainWindowActions {
 public:
  // These flags set up the fake: whether a main window is found, and which operations report
  // failure.
  bool has_window = true;
  bool fail_show = false;
  bool fail_hide = false;
  bool fail_focus = false;
  // What is_visible answers. The failed value makes it return an error instead of a value.
  enum class Visibility { visible, hidden, failed } visibility = Visibility::visible;
  // Every call in order, so tests compare whole sequences, not just the last action.
  std::vector<std::string> calls;

  bool find_main_window() override {
    calls.push_back("find");
    return has_window;
  }
  shell::Status show() override { return record("show", fail_show); }
  shell::Status hide() override { return record("hide", fail_hide); }
  shell::Status focus() override { return record("focus", fail_focus); }
  shell::Result<bool> is_visible() override {
    calls.push_back("visible?");
    if (visibility == Visibility::failed) return shell::Error{"no answer"};
    return visibility == Visibility::visible;
  }
  // The exit status is recorded as text, as in "exit 0".
  void request_exit(int status) override { calls.push_back("exit " + std::to_string(status)); }

 private:
  // The call is recorded before failure is decided, so a failed operation still appears in calls.
  shell::Status record(const char* name, bool fail) {
    calls.push_back(name);
    if (fail) return shell::Error{std::string(name) + " failed"};
    return shell::ok_status();
  }
};

using Calls = std::vector<std::string>;

// Any id that is not exactly show, hide or quit must leave calls empty. The cases try a changed
// letter case, one letter short or long, a trailing space and a trailing NUL byte.
TEST(TrayMenuEvent, ActsOnlyOnTheExactIds) {
  struct Case {
    const char* name;
    std::string id;
    bool has_window;
    bool fail_show;
    Calls expected;
  };
  // A failed show is still followed by focus, and quit calls request_exit with 0 without looking
  // for a window.
  const std::vector<Case> cases = {
      {"show shows, then focuses", "show", true, false, {"find", "show", "focus"}},
      {"a failed show still focuses", "show", true, true, {"find", "show", "focus"}},
      {"show without a window does nothing more", "show", false, false, {"find"}},
      {"hide hides", "hide", true, false, {"find", "hide"}},
      {"hide without a window does nothing more", "hide", false, false, {"find"}},
      {"quit exits with 0", "quit", true, false, {"exit 0"}},
      {"quit needs no window", "quit", false, false, {"exit 0"}},
      {"other letter case", "Show", true, false, {}},
      {"upper case quit", "QUIT", true, false, {}},
      {"shorter", "hid", true, false, {}},
      {"longer", "quit ", true, false, {}},
      {"a prefix of a longer id", "shows", true, false, {}},
      {"an embedded NUL byte", std::string("quit\0", 5), true, false, {}},
      {"empty", "", true, false, {}},
      {"unknown", "exit", true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingActions actions;
    actions.has_window = c.has_window;
    actions.fail_show = c.fail_show;
    handle_tray_menu_event(c.id, actions);
    EXPECT_EQ(actions.calls, c.expected);
  }
}

// The failed hide's error is dropped, and nothing else is tried after it.
TEST(TrayMenuEvent, AFailedHideIsIgnored) {
  RecordingActions actions;
  actions.fail_hide = true;
  handle_tray_menu_event("hide", actions);
  EXPECT_EQ(actions.calls, (Calls{"find", "hide"}));
}

TEST(TrayIconEventTable, OnlyALeftReleaseToggles) {
  using Kind = TrayIconEvent::Kind;
  struct Case {
    const char* name;
    Kind kind;
    std::optional<MouseButton> button;
    std::optional<MouseButtonState> state;
    bool acts;
  };
  // Only a click that reports the left button in the up state acts. A double click with the same
  // button and state does not.
  const std::vector<Case> cases = {
      {"left release", Kind::click, MouseButton::left, MouseButtonState::up, true},
      {"left press", Kind::click, MouseButton::left, MouseButtonState::down, false},
      {"right release", Kind::click, MouseButton::right, MouseButtonState::up, false},
      {"right press", Kind::click, MouseButton::right, MouseButtonState::down, false},
      {"middle release", Kind::click, MouseButton::middle, MouseButtonState::up, false},
      {"click without a button", Kind::click, std::nullopt, std::nullopt, false},
      {"left double click", Kind::double_click, MouseButton::left, std::nullopt, false},
      {"left double click marked up", Kind::double_click, MouseButton::left, MouseButtonState::up,
       false},
      {"enter", Kind::enter, std::nullopt, std::nullopt, false},
      {"move", Kind::move, std::nullopt, std::nullopt, false},
      {"leave", Kind::leave, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrayIconEvent event;
    event.kind = c.kind;
    // Every case uses the same event id, so only kind, button and state vary between rows.
    event.id = "main-tray";
    event.button = c.button;
    event.button_state = c.state;
    RecordingActions actions;
    handle_tray_icon_event(event, actions);
    // A default RecordingActions has a visible window, so the one acting case goes find, visible?,
    // hide.
    if (c.acts)
      EXPECT_EQ(actions.calls, (Calls{"find", "visible?", "hide"}));
    else
      EXPECT_TRUE(actions.calls.empty());
  }
}

TEST(TrayIconEventTable, ToggleFollowsTheVisibilityAnswer) {
  using V = RecordingActions::Visibility;
  struct Case {
    const char* name;
    bool has_window;
    V visibility;
    bool fail_show;
    bool fail_hide;
    Calls expected;
  };
  // After finding the window, the toggle asks for visibility and hides a visible window. It shows
  // and then focuses in every other case, including a query that failed.
  const std::vector<Case> cases = {
      {"visible becomes hidden", true, V::visible, false, false, {"find", "visible?", "hide"}},
      {"a failed hide is ignored", true, V::visible, false, true, {"find", "visible?", "hide"}},
      {"hidden becomes shown and focused", true, V::hidden, false, false,
       {"find", "visible?", "show", "focus"}},
      {"a failed query counts as hidden", true, V::failed, false, false,
       {"find", "visible?", "show", "focus"}},
      {"a failed show still focuses", true, V::hidden, true, false,
       {"find", "visible?", "show", "focus"}},
      {"no window: nothing", false, V::visible, false, false, {"find"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrayIconEvent event;
    event.kind = TrayIconEvent::Kind::click;
    event.button = MouseButton::left;
    event.button_state = MouseButtonState::up;
    RecordingActions actions;
    actions.has_window = c.has_window;
    actions.visibility = c.visibility;
    actions.fail_show = c.fail_show;
    actions.fail_hide = c.fail_hide;
    handle_tray_icon_event(event, actions);
    EXPECT_EQ(actions.calls, c.expected);
  }
}

}  // namespace
}  // namespace lumivane
