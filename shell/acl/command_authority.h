// The permission tables that admit or refuse the shell's own core and service
// commands ("plugin:<module>|<command>") for a calling window and page.
//
// A default-constructed authority has empty tables: it refuses every plugin
// command. The application's own native commands never come here; the router
// admits them for pages the shell serves itself.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Where the calling page came from: a page the shell serves itself through its
// asset protocol, or anything else.
enum class Origin { local, remote };

struct CallSite {
  std::string_view window_label;
  std::string_view webview_label;
  Origin origin = Origin::remote;
  std::string_view url;  // the page's current address (for remote URL patterns)
};

class CommandAuthority {
 public:
  CommandAuthority() = default;

  // True when `command` (the full "plugin:module|name" key) is admitted for `site`.
  [[nodiscard]] bool admits(std::string_view command, const CallSite& site) const {
    (void)command;
    (void)site;
    return false;
  }
};

// The refusal every rejected call receives.
inline std::string acl_refusal(std::string_view command) {
  std::string text = "Command ";
  text.append(command);
  text.append(" not allowed by ACL");
  return text;
}

}  // namespace shell
