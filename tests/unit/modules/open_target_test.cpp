/*
 * Checks checked_open_target against a table of addresses. Web, mail and telephone addresses come
 * back unchanged, and every other input is refused with an error that starts with "open refused: "
 * and contains an expected fragment. Each Case pairs an input with whether it should open and,
 * when refused, a piece of the error text, so a message can be reworded freely as long as that
 * piece stays. The refused cases cover other schemes, file paths, missing hosts, empty input, an
 * embedded NUL, white space and control characters, invalid UTF-8, and mail addresses that ask for
 * attachments.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/modules/service/open_target.h"

namespace {

struct Case {
  const char* name;
  std::string target;
  // True when the target must be accepted and returned as given.
  bool opened;
  const char* error_part;  // a piece of the error text when refused
};

TEST(OpenTarget, OnlyWebMailAndTelephoneAddressesAreOpened) {
  const Case cases[] = {
      {"https page", "https://lumivane.example/help?x=1#a", true, ""},
      {"http page", "http://example.org", true, ""},
      {"scheme in capitals", "HTTPS://example.org/", true, ""},
      {"mail address", "mailto:someone@example.org?subject=hi", true, ""},
      {"telephone", "tel:+34123456789", true, ""},
      {"file address", "file:///etc/passwd", false, "scheme \"file\""},
      {"absolute path", "/usr/bin/xterm", false, "is a file path"},
      {"home path", "~/Documents/a.pdf", false, "is a file path"},
      {"relative path", "./run.sh", false, "is a file path"},
      {"bare word", "calculator", false, "not a valid address"},
      {"javascript", "javascript:alert(1)", false, "scheme \"javascript\""},
      {"data", "data:text/html,<b>x</b>", false, "scheme \"data\""},
      {"smb share", "smb://server/share", false, "scheme \"smb\""},
      {"own deep link", "lumivane://join/abc", false, "scheme \"lumivane\""},
      {"https without host", "https:/just/a/path", false, "has no host"},
      {"empty", "", false, "is empty"},
      {"NUL byte", std::string("https://a.example/\0x", 20), false, "NUL byte"},
      // Whatever handler the desktop picks must get one whole address.
      {"line feed and an option", "http://x\n--new-window", false, "white space or control"},
      {"space", "http://x y", false, "white space or control"},
      {"tab", "https://a.example/\tb", false, "white space or control"},
      {"escape character", "https://a.example/\x1b[0m", false, "white space or control"},
      {"C1 control", "https://a.example/\xc2\x85", false, "white space or control"},
      {"no-break space", "https://a.example/\xc2\xa0x", false, "white space or control"},
      {"not UTF-8", "https://a.example/\xff", false, "not valid UTF-8"},
      {"escaped space stays allowed", "https://a.example/a%20b", true, ""},
      {"mail with attach", "mailto:a@b?attach=/etc/passwd", false, "attachments"},
      {"mail with attachment, any case", "mailto:a@b?subject=x&ATTACHMENT=%2Fetc%2Fpasswd", false, "attachments"},
      {"mail with an escaped attach name", "mailto:a@b?%61ttach=/x", false, "attachments"},
      {"mail with a bad escape", "mailto:a@b?subject=100%", false, "not a valid address"},
      {"mail with body and cc", "mailto:a@b?cc=c@d&body=attach%20nothing", true, ""},
  };
  for (const Case& c : cases) {
    // Every case goes through the same call, and its name is streamed into each failure so a
    // broken row can be found in the table.
    shell::Result<std::string> got = shell::checked_open_target(c.target);
    EXPECT_EQ(got.ok(), c.opened) << c.name;
    if (got.ok()) {
      // An accepted target is returned byte for byte as given, keeping a capital scheme and
      // percent escapes such as %20.
      EXPECT_EQ(got.value(), c.target) << c.name;
    } else {
      // Only refused cases look up their fragment. The empty fragments of accepted cases are never
      // searched for, since an empty find would match any text.
      EXPECT_NE(got.error().find(c.error_part), std::string::npos) << c.name << ": " << got.error();
      EXPECT_TRUE(got.error().starts_with("open refused: ")) << c.name;
    }
  }
}

}  // namespace
