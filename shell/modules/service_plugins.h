// The shell's six service modules as plugins: "shell", "dialog", "fs",
// "notification", "clipboard-manager" and "deep-link". Their commands are
// reached through the bridge: starting one registers its command table
// (shell/modules/service/) with the bridge, which starts before them.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app/app.h"

namespace shell {

std::unique_ptr<Plugin> make_shell_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_notification_plugin();
std::unique_ptr<Plugin> make_clipboard_manager_plugin();
std::unique_ptr<Plugin> make_deep_link_plugin();

inline constexpr std::string_view kDeepLinkNewUrlEvent = "deep-link://new-url";

// The deep-link module: knows the schemes of its settings
// ({"desktop":{"schemes":[...]}}) and, at start, records a link the process
// was started with: exactly one argument after argument 0, an address whose
// scheme is one of them.
class DeepLinkPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "deep-link"; }
  Status start(App& app, const nlohmann::ordered_json* settings) override;

  [[nodiscard]] const std::vector<std::string>& schemes() const { return schemes_; }
  // The links last recorded (the one start-up link), or nothing.
  [[nodiscard]] const std::optional<std::vector<std::string>>& current() const { return current_; }

 private:
  std::vector<std::string> schemes_;
  std::optional<std::vector<std::string>> current_;
};

// The schemes of a deep-link settings value; an error for a malformed value.
Result<std::vector<std::string>> deep_link_schemes(const nlohmann::ordered_json* settings);
// The start-up link among `arguments` (argument 0 first): exactly one argument
// after argument 0 that parses as an address with one of `schemes`.
std::optional<std::string> startup_deep_link(std::span<const std::string> arguments,
                                             std::span<const std::string> schemes);

}  // namespace shell
