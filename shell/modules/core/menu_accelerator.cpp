/*
 * Rewrites accelerator text such as "CmdOrCtrl+Shift+Q" into GTK notation. The text is split on
 * "+". Every word but the last is looked up in kModifiers, and its GTK modifier is appended once.
 * The last word is the key: it is renamed through kKeys, or lower-cased when it is one character.
 * Text starting with "<" is returned as it stands, without checks.
 */
#include "shell/modules/core/menu_accelerator.h"

#include <array>
#include <utility>
#include <vector>

#include "shell/modules/ascii_lower.h"

namespace shell {
namespace {

// Modifier words, lower case, and the GTK modifier each stands for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kModifiers = {{
    {"cmdorctrl", "<Control>"}, {"cmdorcontrol", "<Control>"}, {"commandorcontrol", "<Control>"},
    {"commandorctrl", "<Control>"}, {"ctrl", "<Control>"}, {"control", "<Control>"}, {"cmd", "<Control>"},
    {"command", "<Control>"}, {"alt", "<Alt>"}, {"option", "<Alt>"}, {"altgr", "<Mod5>"},
    {"shift", "<Shift>"}, {"super", "<Super>"}, {"meta", "<Super>"},
}};

// Key words that differ from GTK's key names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKeys = {{
    {"enter", "Return"}, {"return", "Return"}, {"esc", "Escape"}, {"escape", "Escape"},
    {"space", "space"}, {"plus", "plus"}, {"tab", "Tab"}, {"backspace", "BackSpace"},
    {"delete", "Delete"}, {"insert", "Insert"}, {"up", "Up"}, {"down", "Down"},
    {"left", "Left"}, {"right", "Right"}, {"pageup", "Page_Up"}, {"pagedown", "Page_Down"},
}};

}  // namespace

Result<std::string> gtk_accelerator_notation(std::string_view accelerator) {
  if (accelerator.empty()) return Error{"the accelerator is empty"};
  if (accelerator.front() == '<') return std::string(accelerator);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = accelerator.find('+', start);
    // A trailing "+" as the key itself: "Ctrl++".
    if (plus == start && plus + 1 == accelerator.size() && !parts.empty()) {
      parts.push_back(accelerator.substr(plus));
      break;
    }
    parts.push_back(accelerator.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string word = ascii_lower(parts[i]);
    bool known = false;
    for (auto [name, gtk] : kModifiers)
      if (word == name) {
        // Repeats collapse: "Ctrl+Cmd+Q" gives "<Control>q", since both words mean <Control>.
        if (out.find(gtk) == std::string::npos) out.append(gtk);
        known = true;
      }
    if (!known) return Error{"unknown modifier \"" + std::string(parts[i]) + "\" in accelerator \"" +
                             std::string(accelerator) + "\""};
  }
  std::string_view key = parts.back();
  if (key.empty()) return Error{"the accelerator \"" + std::string(accelerator) + "\" has no key"};
  if (key == "+") return out + "plus";
  std::string word = ascii_lower(key);
  for (auto [name, gtk] : kKeys)
    if (word == name) return out + std::string(gtk);
  // Single characters in lower case: GTK reads "Q" as the shifted key.
  if (key.size() == 1) return out + word;
  // Longer keys such as "F4" pass through unchanged for gtk_accelerator_parse to judge.
  return out + std::string(key);
}

}  // namespace shell
