#include "shell/bridge/origin.h"

#include "shell/base/gobject_ptr.h"

#include <glib.h>

#include <memory>
#include <string>

namespace shell {

Origin origin_of(std::string_view uri) {
  std::string text(uri);
  GUniquePtr<GUri> parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return Origin::remote;
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  bool local = scheme && g_ascii_strcasecmp(scheme, "app") == 0 && host &&
               g_ascii_strcasecmp(host, "localhost") == 0 && g_uri_get_port(parsed.get()) == -1 &&
               g_uri_get_userinfo(parsed.get()) == nullptr;
  return local ? Origin::local : Origin::remote;
}

}  // namespace shell
