// Which addresses the shell module's "open" hands to the desktop's default
// handler. Only web pages (http, https with a host), mail addresses (mailto)
// and telephone numbers (tel) are opened: a page must never make the desktop
// open a local file or run a handler of an arbitrary scheme, which could
// start programs or reveal files. The address must reach the handler as one
// plain argument (no white space or control characters), and a mail address
// may not ask the mail program to attach files.
#pragma once

#include <string>
#include <string_view>

#include "shell/base/result.h"

namespace shell {

// The address to open, or an error text saying why it is refused.
Result<std::string> checked_open_target(std::string_view target);

}  // namespace shell
