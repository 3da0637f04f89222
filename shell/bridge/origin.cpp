#include "shell/bridge/origin.h"

#include <glib.h>

#include <string>

#include "shell/base/gobject_ptr.h"

namespace shell {

Origin origin_of(std::string_view uri) {
  std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return Origin::remote;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool local = scheme && g_ascii_strcasecmp(scheme, "app") == 0 && host &&
               g_ascii_strcasecmp(host, "localhost") == 0 && g_uri_get_port(parsed) == -1 &&
               g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return local ? Origin::local : Origin::remote;
}

}  // namespace shell
