#include "shell/modules/service/open_target.h"

#include <glib.h>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/ascii_lower.h"

#include <algorithm>
#include <array>

namespace shell {

Result<std::string> checked_open_target(std::string_view target) {
  std::string text(target);
  if (text.empty()) return Error{"open refused: the address is empty"};
  if (text.find('\0') != std::string::npos) return Error{"open refused: the address contains a NUL byte"};
  if (text.front() == '/' || text.front() == '~' || text.front() == '.')
    return Error{"open refused: \"" + text + "\" is a file path; only http, https, mailto and tel addresses are opened"};
  GUniquePtr<GError> error;
  GUniquePtr<GUri> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, out_ptr(error)));
  if (!uri)
    return Error{"open refused: \"" + text + "\" is not a valid address (" + error_message(error, "not an address") +
                 ")"};
  std::string scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  bool has_host = host && *host;
  uri.reset();
  constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "tel"};
  if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end())
    return Error{"open refused: the scheme \"" + scheme + "\" is not opened; only http, https, mailto and tel addresses are"};
  if ((scheme == "http" || scheme == "https") && !has_host)
    return Error{"open refused: \"" + text + "\" has no host"};
  return text;
}

}  // namespace shell
