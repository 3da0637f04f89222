/*
 * Generates the C++ statements that fill a shell::WindowConfig from one JSON window record.
 * emit_window_config walks the record's keys in the order they appear and looks each one up in the
 * kKeys table, which gives the member name and a Kind. value_of then checks the JSON value against
 * that Kind and renders it as C++ expression text, using the cpp_text helpers for strings and
 * doubles. Any mismatch raises InputError through wrong, so no statement is emitted for bad input.
 */
#include "tools/context_generator/window_keys.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/context/window_config.h"
#include "tools/context_generator/cpp_text.h"

namespace context_generator {
namespace {

using Json = nlohmann::ordered_json;

// Selects how value_of checks and renders a value; is_optional decides from it whether a JSON null
// is allowed.
enum class Kind {
  text,
  optional_text,
  number,
  optional_number,
  flag,
  optional_flag,
  theme,
  title_bar_style,
  scroll_bar_style,
  background_throttling,
  color,
  prevent_overflow,
  position,
  window_effects,
  data_store_identifier,
};

// One row of the mapping, with string_views into literals so the table can be constexpr.
struct Key {
  std::string_view name;    // as the configuration spells it
  std::string_view member;  // shell::WindowConfig's member
  Kind kind;
};

// Searched linearly by emit_window_config; window_key_count reports its size, so adding a row
// makes that key accepted with no other change.
constexpr std::array kKeys = {
    Key{"label", "label", Kind::text},
    Key{"create", "create", Kind::flag},
    Key{"url", "url", Kind::text},
    Key{"userAgent", "user_agent", Kind::optional_text},
    Key{"dragDropEnabled", "drag_drop_enabled", Kind::flag},
    Key{"center", "center", Kind::flag},
    Key{"x", "x", Kind::optional_number},
    Key{"y", "y", Kind::optional_number},
    Key{"width", "width", Kind::number},
    Key{"height", "height", Kind::number},
    Key{"minWidth", "min_width", Kind::optional_number},
    Key{"minHeight", "min_height", Kind::optional_number},
    Key{"maxWidth", "max_width", Kind::optional_number},
    Key{"maxHeight", "max_height", Kind::optional_number},
    Key{"preventOverflow", "prevent_overflow", Kind::prevent_overflow},
    Key{"resizable", "resizable", Kind::flag},
    Key{"maximizable", "maximizable", Kind::flag},
    Key{"minimizable", "minimizable", Kind::flag},
    Key{"closable", "closable", Kind::flag},
    Key{"title", "title", Kind::text},
    Key{"fullscreen", "fullscreen", Kind::flag},
    Key{"focus", "focus", Kind::flag},
    Key{"focusable", "focusable", Kind::flag},
    Key{"transparent", "transparent", Kind::flag},
    Key{"maximized", "maximized", Kind::flag},
    Key{"visible", "visible", Kind::flag},
    Key{"decorations", "decorations", Kind::flag},
    Key{"alwaysOnBottom", "always_on_bottom", Kind::flag},
    Key{"alwaysOnTop", "always_on_top", Kind::flag},
    Key{"visibleOnAllWorkspaces", "visible_on_all_workspaces", Kind::flag},
    Key{"contentProtected", "content_protected", Kind::flag},
    Key{"skipTaskbar", "skip_taskbar", Kind::flag},
    Key{"windowClassname", "window_classname", Kind::optional_text},
    Key{"theme", "theme", Kind::theme},
    Key{"titleBarStyle", "title_bar_style", Kind::title_bar_style},
    Key{"trafficLightPosition", "traffic_light_position", Kind::position},
    Key{"hiddenTitle", "hidden_title", Kind::flag},
    Key{"acceptFirstMouse", "accept_first_mouse", Kind::flag},
    Key{"tabbingIdentifier", "tabbing_identifier", Kind::optional_text},
    Key{"additionalBrowserArgs", "additional_browser_args", Kind::optional_text},
    Key{"shadow", "shadow", Kind::flag},
    Key{"windowEffects", "window_effects", Kind::window_effects},
    Key{"parent", "parent", Kind::optional_text},
    Key{"incognito", "incognito", Kind::flag},
    Key{"proxyUrl", "proxy_url", Kind::optional_text},
    Key{"zoomHotkeysEnabled", "zoom_hotkeys_enabled", Kind::flag},
    Key{"browserExtensionsEnabled", "browser_extensions_enabled", Kind::flag},
    Key{"useHttpsScheme", "use_https_scheme", Kind::flag},
    Key{"devtools", "devtools", Kind::optional_flag},
    Key{"backgroundColor", "background_color", Kind::color},
    Key{"backgroundThrottling", "background_throttling", Kind::background_throttling},
    Key{"javascriptDisabled", "javascript_disabled", Kind::flag},
    Key{"allowLinkPreview", "allow_link_preview", Kind::flag},
    Key{"generalAutofillEnabled", "general_autofill_enabled", Kind::flag},
    Key{"dataDirectory", "data_directory", Kind::optional_text},
    Key{"dataStoreIdentifier", "data_store_identifier", Kind::data_store_identifier},
    Key{"scrollBarStyle", "scroll_bar_style", Kind::scroll_bar_style},
    Key{"noRedirectionBitmap", "no_redirection_bitmap", Kind::flag},
    Key{"disableInputAccessoryView", "disable_input_accessory_view", Kind::flag},
    Key{"limitNavigationsToAppBoundDomains", "limit_navigations_to_app_bound_domains", Kind::flag},
    Key{"activityName", "activity_name", Kind::optional_text},
    Key{"createdByActivityName", "created_by_activity_name", Kind::optional_text},
    Key{"requestedBySceneIdentifier", "requested_by_scene_identifier", Kind::optional_text},
};

// Being [[noreturn]] lets value_of's cases end in a wrong call without a return or fallthrough.
[[noreturn]] void wrong(const Key& key, std::string_view expected) {
  throw InputError("window key \"" + std::string(key.name) + "\": expected " + std::string(expected));
}

std::string text_of(const Key& key, const Json& value) {
  if (!value.is_string()) wrong(key, "a text");
  return cpp_string(value.get<std::string>());
}

// Integers and floats are both accepted and read as double, so 800 and 800.5 both pass.
std::string number_of(const Key& key, const Json& value) {
  if (!value.is_number()) wrong(key, "a number");
  return cpp_double(value.get<double>());
}

// is_number_unsigned is false for negative integers and for floats, so -1 and 3.0 are rejected
// just like 256.
std::uint8_t byte_of(const Key& key, const Json& value) {
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255) wrong(key, "bytes 0..255");
  return static_cast<std::uint8_t>(value.get<std::uint64_t>());
}

// Same rule as byte_of with UINT32_MAX as the bound, so 4294967296 fails.
std::uint32_t u32_of(const Key& key, const Json& value) {
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > UINT32_MAX) {
    wrong(key, "an unsigned 32-bit number");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)].
std::string color_of(const Key& key, const Json& value) {
  // Alpha starts at 255, so "#rrggbb" and three-element lists give opaque colours.
  std::array<unsigned, 4> c{0, 0, 0, 255};
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (text.size() != 7 && text.size() != 9) wrong(key, "#rrggbb or #rrggbbaa");
    if (text[0] != '#') wrong(key, "#rrggbb or #rrggbbaa");
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) wrong(key, "#rrggbb or #rrggbbaa");
    }
    // Two hex digits per component; "#ff8000" has length 7, so i runs 0..2 and gives 255, 128, 0,
    // keeping alpha 255, while length 9 also reaches i = 3.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
      c[i] = static_cast<unsigned>(std::stoul(text.substr(1 + i * 2, 2), nullptr, 16));
    }
  } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // A four-element list overwrites the default alpha; every element must pass byte_of.
    for (std::size_t i = 0; i < value.size(); ++i) c[i] = byte_of(key, value[i]);
  } else {
    wrong(key, "a colour");
  }
  return "shell::Color{" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
         std::to_string(c[2]) + ", " + std::to_string(c[3]) + "}";
}

// Returns the right-hand side of an assignment as text; value_of never sees null, because
// emit_window_config handles it first.
std::string value_of(const Key& key, const Json& value) {
  switch (key.kind) {
    case Kind::text:
    case Kind::optional_text:
      return text_of(key, value);
    case Kind::number:
    case Kind::optional_number:
      return number_of(key, value);
    case Kind::flag:
    case Kind::optional_flag:
      if (!value.is_boolean()) wrong(key, "true or false");
      return value.get<bool>() ? "true" : "false";
    case Kind::theme:
      if (!value.is_string()) wrong(key, "a text");
      // Any result of theme_from_text other than dark is written as light.
      return shell::theme_from_text(value.get<std::string>()) == shell::Theme::dark
                 ? "shell::Theme::dark"
                 : "shell::Theme::light";
    case Kind::title_bar_style: {
      if (!value.is_string()) wrong(key, "a text");
      // A result outside the three listed enumerators breaks out to the final wrong call.
      switch (shell::title_bar_style_from_text(value.get<std::string>())) {
        case shell::TitleBarStyle::transparent: return "shell::TitleBarStyle::transparent";
        case shell::TitleBarStyle::overlay: return "shell::TitleBarStyle::overlay";
        case shell::TitleBarStyle::visible: return "shell::TitleBarStyle::visible";
      }
      break;
    }
    case Kind::scroll_bar_style:
      // Comparing a JSON value with a string literal is false for non-strings, so a number here
      // reaches the error rather than throwing a type error.
      if (value == "default") return "shell::ScrollBarStyle::default_style";
      if (value == "fluentOverlay") return "shell::ScrollBarStyle::fluent_overlay";
      wrong(key, "\"default\" or \"fluentOverlay\"");
    case Kind::background_throttling:
      for (std::string_view name : {"disabled", "suspend", "throttle"}) {
        // The emitted enumerator is spelled exactly like the configuration text, e.g. "throttle"
        // becomes shell::BackgroundThrottling::throttle.
        if (value == name) return "shell::BackgroundThrottling::" + std::string(name);
      }
      wrong(key, "\"disabled\", \"suspend\" or \"throttle\"");
    case Kind::color:
      return color_of(key, value);
    case Kind::prevent_overflow:
      if (value.is_boolean()) {
        return std::string("shell::PreventOverflow{") + (value.get<bool>() ? "true" : "false") + "}";
      }
      // size() == 2 plus both contains checks means no extra keys are allowed beside width and
      // height.
      if (value.is_object() && value.size() == 2 && value.contains("width") && value.contains("height")) {
        return "shell::PreventOverflow{shell::PreventOverflowMargin{" +
               std::to_string(u32_of(key, value["width"])) + ", " +
               std::to_string(u32_of(key, value["height"])) + "}}";
      }
      wrong(key, "true, false or {\"width\", \"height\"}");
    case Kind::position:
      // Same exact-two-keys rule, with x and y rendered through number_of.
      if (!value.is_object() || value.size() != 2 || !value.contains("x") || !value.contains("y")) {
        wrong(key, "{\"x\", \"y\"}");
      }
      return "shell::LogicalPosition{" + number_of(key, value["x"]) + ", " +
             number_of(key, value["y"]) + "}";
    case Kind::window_effects: {
      // Every key is checked before any output is built, so one unknown key fails the whole
      // object.
      if (!value.is_object()) wrong(key, "an object");
      std::string out = "shell::WindowEffects{{";
      for (const auto& [name, item] : value.items()) {
        if (name != "effects" && name != "state" && name != "radius" && name != "color") {
          wrong(key, "only \"effects\", \"state\", \"radius\" and \"color\"");
        }
      }
      if (value.contains("effects")) {
        if (!value["effects"].is_array()) wrong(key, "\"effects\" as a list of texts");
        // Each effect ends with a comma, which is valid inside a braced list, so an empty or
        // missing list yields "{}".
        for (const auto& effect : value["effects"]) out += text_of(key, effect) + ", ";
      }
      out += "}, ";
      // Absent state, radius or color are emitted as std::nullopt, in that fixed order after the
      // effects list.
      out += value.contains("state") ? text_of(key, value["state"]) : "std::nullopt";
      out += ", ";
      out += value.contains("radius") ? number_of(key, value["radius"]) : "std::nullopt";
      out += ", ";
      out += value.contains("color") ? color_of(key, value["color"]) : "std::nullopt";
      return out + "}";
    }
    case Kind::data_store_identifier: {
      // The count must be exactly 16, and each item must pass byte_of.
      if (!value.is_array() || value.size() != 16) wrong(key, "a list of 16 bytes");
      std::string out = "std::array<std::uint8_t, 16>{";
      for (const auto& item : value) out += std::to_string(byte_of(key, item)) + ", ";
      return out + "}";
    }
  }
  // Reached only through the title_bar_style break or a Kind with no case.
  wrong(key, "a known value");
}

// Theme, colour, position, prevent_overflow, effects, throttling and data-store kinds count as
// optional alongside the optional_* ones.
bool is_optional(Kind kind) {
  return kind != Kind::text && kind != Kind::number && kind != Kind::flag &&
         kind != Kind::title_bar_style && kind != Kind::scroll_bar_style;
}

}  // namespace

// Produces one "  target.member = expr;" line per non-null key, in record order, so {"width": 800,
// "theme": null} with target "window" gives a width line with cpp_double's literal, then "
// window.theme = shell::Theme::unset;".
std::string emit_window_config(const Json& window, const std::string& target) {
  if (!window.is_object()) throw InputError("a window must be an object");
  std::string out;
  for (const auto& [name, value] : window.items()) {
    const Key* key = nullptr;
    // The loop does not stop at the first match, so if two rows shared a name the last one would
    // win.
    for (const auto& candidate : kKeys) {
      if (candidate.name == name) key = &candidate;
    }
    if (key == nullptr) throw InputError("unknown window key \"" + name + "\"");
    // null means "not given" for the keys that can be unset.
    if (value.is_null()) {
      if (!is_optional(key->kind)) wrong(*key, "a value (this key cannot be unset)");
      // Theme is the only kind for which null emits a statement; other optional keys given as null
      // emit nothing and keep the member's default.
      if (key->kind == Kind::theme) {
        out += "  " + target + "." + std::string(key->member) + " = shell::Theme::unset;\n";
      }
      continue;
    }
    out += "  " + target + "." + std::string(key->member) + " = " + value_of(*key, value) + ";\n";
  }
  return out;
}

std::size_t window_key_count() { return kKeys.size(); }

}  // namespace context_generator
