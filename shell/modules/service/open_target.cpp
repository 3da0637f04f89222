/*
 * Decides whether an address may be opened, running its checks in a fixed order and stopping at
 * the first one that fails: empty, NUL byte, invalid UTF-8, white space or control characters,
 * path-like start, unparsable, mail attachments, scheme outside the allowed list, and web address
 * without a host. On success it returns the caller's text unchanged. Each refusal's error text
 * names the reason, and most of them quote the address.
 */
#include "shell/modules/service/open_target.h"

#include <glib.h>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/ascii_lower.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

// Handlers split their command lines and arguments at such characters, so an
// address holding one could reach them as more than one argument.
bool has_space_or_control(std::string_view text) {
  // Steps by UTF-8 characters, not bytes. The caller must have validated the text as UTF-8 first,
  // which is why the validation check runs before this one.
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c) || g_unichar_iscntrl(c)) return true;
  }
  return false;
}

// Mail programs attach the files that these parameters name, so a page could
// send the user's files away in a message the user only has to confirm.
Result<bool> mail_attaches_files(const char* query) {
  if (!query) return false;
  GUriParamsIter params;
  g_uri_params_iter_init(&params, query, -1, "&", G_URI_PARAMS_NONE);
  GUniquePtr<GError> error;
  for (;;) {
    GUniquePtr<gchar> name;
    GUniquePtr<gchar> value;
    // The iterator returns FALSE both at the end and on a malformed parameter. Only in the second
    // case is `error` set, which the check after the loop tells apart.
    if (!g_uri_params_iter_next(&params, out_ptr(name), out_ptr(value), out_ptr(error))) break;
    // The comparison ignores case, so "subject=hi&Attach=x" is refused, because "Attach" lowers to
    // "attach".
    const std::string lower = ascii_lower(name.get());
    if (lower == "attach" || lower == "attachment") return true;
  }
  if (error) return Error{error_message(error, "bad parameters")};
  return false;
}

}  // namespace

Result<std::string> checked_open_target(std::string_view target) {
  std::string text(target);
  if (text.empty()) return Error{"open refused: the address is empty"};
  if (text.find('\0') != std::string::npos) return Error{"open refused: the address contains a NUL byte"};
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return Error{"open refused: the address is not valid UTF-8 text"};
  if (has_space_or_control(text))
    return Error{"open refused: \"" + text + "\" holds white space or control characters"};
  if (text.front() == '/' || text.front() == '~' || text.front() == '.')
    return Error{"open refused: \"" + text + "\" is a file path; only http, https, mailto and tel addresses are opened"};
  GUniquePtr<GError> error;
  // A relative reference such as "example.com" has no scheme and fails to parse here.
  GUniquePtr<GUri> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, out_ptr(error)));
  if (!uri)
    return Error{"open refused: \"" + text + "\" is not a valid address (" + error_message(error, "not an address") +
                 ")"};
  std::string scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  // The host pointer belongs to the GUri, so only this flag is kept once `uri` is reset.
  bool has_host = host && *host;
  if (scheme == "mailto") {
    Result<bool> attaches = mail_attaches_files(g_uri_get_query(uri.get()));
    if (!attaches)
      return Error{"open refused: \"" + text + "\" is not a valid address (" + attaches.error() + ")"};
    if (attaches.value()) return Error{"open refused: a mail address may not ask for attachments"};
  }
  uri.reset();
  constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "tel"};
  if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end())
    return Error{"open refused: the scheme \"" + scheme + "\" is not opened; only http, https, mailto and tel addresses are"};
  // An address like "http:foo" parses without a host and is refused here. Mailto and tel addresses
  // need no host.
  if ((scheme == "http" || scheme == "https") && !has_host)
    return Error{"open refused: \"" + text + "\" has no host"};
  return text;
}

}  // namespace shell
