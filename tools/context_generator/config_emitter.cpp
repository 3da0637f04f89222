/*
 * Checks app.json against a fixed set of keys and produces C++ statement text for the generated
 * context. Small helpers (only_keys, member, text, flag, u32, point) each check one value and
 * throw InputError naming its dotted location. emit_config goes through the top-level keys in a
 * fixed order, emit_packaging handles the packaging subtree, and each window is passed to
 * emit_window_config. Every text goes through cpp_string, so any value becomes a valid literal.
 * The package fields, version and globalBridge are also returned as plain fields for the caller.
 */
#include "tools/context_generator/config_emitter.h"

#include <initializer_list>
#include <string_view>

#include "shell/context/semver.h"
#include "tools/context_generator/cpp_text.h"
#include "tools/context_generator/window_keys.h"

namespace context_generator {
namespace {

using Json = nlohmann::ordered_json;

// Rejects both non-objects and unknown keys but does not require any key; member enforces
// presence.
void only_keys(const Json& object, std::string_view where, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) throw InputError(std::string(where) + ": expected an object");
  for (const auto& [name, value] : object.items()) {
    bool known = false;
    for (auto key : keys) known = known || key == name;
    if (!known) throw InputError(std::string(where) + ": unknown key \"" + name + "\"");
  }
}

// where is the dotted location, such as "packaging.rpm", that prefixes every error message.
const Json& member(const Json& object, std::string_view where, const char* key) {
  if (!object.contains(key)) throw InputError(std::string(where) + ": missing \"" + key + "\"");
  return object.at(key);
}

std::string text(const Json& object, std::string_view where, const char* key) {
  const Json& value = member(object, where, key);
  if (!value.is_string()) throw InputError(std::string(where) + "." + key + ": expected a text");
  return value.get<std::string>();
}

bool flag(const Json& object, std::string_view where, const char* key) {
  const Json& value = member(object, where, key);
  if (!value.is_boolean()) throw InputError(std::string(where) + "." + key + ": expected true or false");
  return value.get<bool>();
}

std::uint32_t u32(const Json& object, std::string_view where, const char* key) {
  const Json& value = member(object, where, key);
  // is_number_unsigned holds only for non-negative integers, so -1, 2.5 and 4294967296 are all
  // rejected.
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > UINT32_MAX) {
    throw InputError(std::string(where) + "." + key + ": expected an unsigned 32-bit number");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// For example, {"x": 140, "y": 120} becomes "shell::DiskImagePoint{140, 120}".
std::string point(const Json& object, std::string_view where) {
  only_keys(object, where, {"x", "y"});
  return "shell::DiskImagePoint{" + std::to_string(u32(object, where, "x")) + ", " +
         std::to_string(u32(object, where, "y")) + "}";
}

// Every listed key is required through member, and the statements come out in a fixed order
// whatever the key order in the document.
std::string emit_packaging(const Json& packaging) {
  only_keys(packaging, "packaging", {"icons", "rpm", "macos", "ios", "android"});
  std::string out;
  const Json& icons = member(packaging, "packaging", "icons");
  // The list type and each element are checked separately; the reserve call uses the list's
  // length.
  if (!icons.is_array()) throw InputError("packaging.icons: expected a list of texts");
  out += "  config.packaging.icons.reserve(" + std::to_string(icons.size()) + ");\n";
  for (const auto& icon : icons) {
    if (!icon.is_string()) throw InputError("packaging.icons: expected a list of texts");
    out += "  config.packaging.icons.emplace_back(" + cpp_string(icon.get<std::string>()) + ");\n";
  }

  const Json& rpm = member(packaging, "packaging", "rpm");
  only_keys(rpm, "packaging.rpm", {"release", "epoch"});
  out += "  config.packaging.rpm_release = " + cpp_string(text(rpm, "packaging.rpm", "release")) + ";\n";
  out += "  config.packaging.rpm_epoch = " + std::to_string(u32(rpm, "packaging.rpm", "epoch")) + ";\n";

  const Json& macos = member(packaging, "packaging", "macos");
  only_keys(macos, "packaging.macos", {"minimumSystemVersion", "dmg"});
  out += "  config.packaging.macos_minimum_system_version = " +
         cpp_string(text(macos, "packaging.macos", "minimumSystemVersion")) + ";\n";
  const Json& dmg = member(macos, "packaging.macos", "dmg");
  only_keys(dmg, "packaging.macos.dmg", {"windowSize", "appPosition", "applicationFolderPosition"});
  const Json& size = member(dmg, "packaging.macos.dmg", "windowSize");
  only_keys(size, "packaging.macos.dmg.windowSize", {"width", "height"});
  out += "  config.packaging.dmg_window_width = " +
         std::to_string(u32(size, "packaging.macos.dmg.windowSize", "width")) + ";\n";
  out += "  config.packaging.dmg_window_height = " +
         std::to_string(u32(size, "packaging.macos.dmg.windowSize", "height")) + ";\n";
  out += "  config.packaging.dmg_app_position = " +
         point(member(dmg, "packaging.macos.dmg", "appPosition"), "packaging.macos.dmg.appPosition") + ";\n";
  out += "  config.packaging.dmg_applications_folder_position = " +
         point(member(dmg, "packaging.macos.dmg", "applicationFolderPosition"),
               "packaging.macos.dmg.applicationFolderPosition") +
         ";\n";

  const Json& ios = member(packaging, "packaging", "ios");
  only_keys(ios, "packaging.ios", {"minimumSystemVersion"});
  out += "  config.packaging.ios_minimum_system_version = " +
         cpp_string(text(ios, "packaging.ios", "minimumSystemVersion")) + ";\n";
  const Json& android = member(packaging, "packaging", "android");
  only_keys(android, "packaging.android", {"minSdkVersion"});
  out += "  config.packaging.android_min_sdk_version = " +
         std::to_string(u32(android, "packaging.android", "minSdkVersion")) + ";\n";
  return out;
}

}  // namespace

EmittedConfig emit_config(const Json& document) {
  only_keys(document, "app.json",
            {"appName", "version", "identifier", "windows", "frontendDir", "globalBridge",
             "contentSecurityPolicy", "freezeObjectPrototype", "gtkAppId", "plugins", "packaging",
             "package"});
  EmittedConfig result;
  std::string& out = result.config_statements;

  result.version = text(document, "app.json", "version");
  // The version is checked before it is used, so the generated code and the returned version only
  // ever hold text that parse_semver accepts.
  if (!shell::parse_semver(result.version)) {
    throw InputError("app.json.version: \"" + result.version + "\" is not a semantic version");
  }
  out += "  config.app_name = " + cpp_string(text(document, "app.json", "appName")) + ";\n";
  out += "  config.version = " + cpp_string(result.version) + ";\n";
  out += "  config.identifier = " + cpp_string(text(document, "app.json", "identifier")) + ";\n";

  const Json& windows = member(document, "app.json", "windows");
  if (!windows.is_array()) throw InputError("app.json.windows: expected a list of windows");
  out += "  config.windows.reserve(" + std::to_string(windows.size()) + ");\n";
  for (const auto& window : windows) {
    // An empty statement text adds a default window without opening a block.
    const std::string statements = emit_window_config(window, "window");
    if (statements.empty()) {
      out += "  config.windows.emplace_back();\n";
      continue;
    }
    // The block scopes a fresh `window` reference for each entry, and indented moves the window's
    // statements two spaces further in.
    out += "  {\n    shell::WindowConfig& window = config.windows.emplace_back();\n";
    out += indented(statements);
    out += "  }\n";
  }

  out += "  config.frontend_dir = " + cpp_string(text(document, "app.json", "frontendDir")) + ";\n";
  result.global_bridge = flag(document, "app.json", "globalBridge");
  out += std::string("  config.global_bridge = ") + (result.global_bridge ? "true" : "false") + ";\n";
  const Json& csp = member(document, "app.json", "contentSecurityPolicy");
  // null adds no statement, so content_security_policy keeps the default of the AppConfig being
  // filled.
  if (csp.is_string()) {
    out += "  config.content_security_policy = " + cpp_string(csp.get<std::string>()) + ";\n";
  } else if (!csp.is_null()) {
    throw InputError("app.json.contentSecurityPolicy: expected a text or null");
  }
  out += std::string("  config.freeze_object_prototype = ") +
         (flag(document, "app.json", "freezeObjectPrototype") ? "true" : "false") + ";\n";
  out += std::string("  config.gtk_app_id = ") + (flag(document, "app.json", "gtkAppId") ? "true" : "false") +
         ";\n";

  // The plugin settings travel as their compact JSON text and are parsed
  // once at start-up; the text was produced by the same library, so it parses.
  const Json& plugins = member(document, "app.json", "plugins");
  if (!plugins.is_object()) throw InputError("app.json.plugins: expected an object");
  // dump gives compact JSON text, and cpp_string escapes it into a single literal.
  out += "  config.plugins = nlohmann::ordered_json::parse(" + cpp_string(plugins.dump()) + ");\n";

  out += emit_packaging(member(document, "app.json", "packaging"));

  // The package values are not written into config_statements; they only reach the caller through
  // the result fields.
  const Json& package = member(document, "app.json", "package");
  only_keys(package, "app.json.package", {"name", "authors", "description", "packageName"});
  result.package_name = text(package, "app.json.package", "name");
  result.authors = text(package, "app.json.package", "authors");
  result.description = text(package, "app.json.package", "description");
  result.package_name_id = text(package, "app.json.package", "packageName");
  return result;
}

}  // namespace context_generator
