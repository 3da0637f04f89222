// The permission tables that admit or refuse the shell's own core and service
// commands ("plugin:<module>|<command>") for a calling window and page.
//
// The tables are constant data made at build time; the authority only views
// them, so it is cheap to copy and a check neither locks nor allocates. A
// default-constructed authority has empty tables: it refuses every plugin
// command and every call from a remote page.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/acl/authority_tables.h"

namespace shell {

struct CallSite {
  std::string_view window_label;
  std::string_view webview_label;
  Origin origin = Origin::remote;
  std::string_view url;  // the page's current address (for remote URL patterns)
};

// The bridge's own data-channel fetch command: exempt from the grant lookup
// for pages the shell serves itself.
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

enum class Verdict {
  admitted_native,  // an application command from a local page: no lookup
  admitted_exempt,  // the bridge's data-channel fetch from a local page
  admitted,         // a matching grant was found
  refused,
};

struct Judgement {
  Verdict verdict = Verdict::refused;
  const CommandGrant* grant = nullptr;   // the first matching grant, when admitted
  std::span<const CommandGrant> grants;  // every grant under the key

  [[nodiscard]] bool admitted() const noexcept { return verdict != Verdict::refused; }
};

class CommandAuthority {
 public:
  CommandAuthority() = default;
  explicit CommandAuthority(const AuthorityTables& tables) noexcept : tables_(tables) {}

  // Judges one invocation by its exact name ("plugin:dialog|message", or a
  // bare application command name).
  [[nodiscard]] Judgement judge(std::string_view command, const CallSite& site) const noexcept;

  [[nodiscard]] bool admits(std::string_view command, const CallSite& site) const noexcept {
    return judge(command, site).admitted();
  }

  // The scope rules of a module ("fs"), or nullptr when it has none.
  [[nodiscard]] const ScopeRules* module_scope(std::string_view module) const noexcept;

  // The views themselves; they outlive the authority.
  [[nodiscard]] AuthorityTables tables() const noexcept { return tables_; }

 private:
  AuthorityTables tables_{};
};

// The refusal every rejected call receives.
inline std::string acl_refusal(std::string_view command) {
  std::string text = "Command ";
  text.append(command);
  text.append(" not allowed by ACL");
  return text;
}

}  // namespace shell
