// The settings of one window, as the configuration describes it.
//
// Every key has a default that applies when the configuration does not give
// it; the member initialisers below are those defaults. Member names mirror
// the configuration's keys in snake_case (minWidth -> min_width). Keys that
// only matter on other systems are kept so the record is complete.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

enum class Theme { unset, dark, light };

// A given theme text: "dark" in any letter case is dark, any other text light.
[[nodiscard]] Theme theme_from_text(std::string_view text);

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class BackgroundThrottling { disabled, suspend, throttle };

// Keeps the window inside the monitor's work area: a flag, or a margin.
struct PreventOverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PreventOverflowMargin&, const PreventOverflowMargin&) = default;
};
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

enum class TitleBarStyle { visible, transparent, overlay };
// A given style text: "transparent" or "overlay" in any letter case, else visible.
[[nodiscard]] TitleBarStyle title_bar_style_from_text(std::string_view text);

enum class ScrollBarStyle { default_style, fluent_overlay };

inline constexpr const char* kDefaultWindowTitle = "Shell";

struct WindowConfig {
  // Identity and content.
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // a path inside the asset store, or a web address
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;

  // Placement and size (logical pixels).
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;

  // Window behaviour.
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = kDefaultWindowTitle;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  Theme theme = Theme::unset;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  std::optional<std::string> parent;

  // Web view.
  bool incognito = false;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::default_style;

  // Only meaningful on other systems.
  bool no_redirection_bitmap = false;
  bool disable_input_accessory_view = false;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;

  friend bool operator==(const WindowConfig&, const WindowConfig&) = default;
};

}  // namespace shell
