/*
 * Checks, over a table of URIs, that origin_of gives local only for the app scheme with host
 * localhost and no port or user part, and remote for everything else. Scheme and host match
 * regardless of case. Path, query and fragment do not change the result.
 */
#include "shell/bridge/origin.h"

#include <gtest/gtest.h>

namespace {

// One row: the URI text and the origin the classifier must return for it.
struct Case {
  const char* uri;
  shell::Origin expected;
};

class OriginOf : public ::testing::TestWithParam<Case> {};

TEST_P(OriginOf, LocalOnlyForTheShellsOwnHost) { EXPECT_EQ(shell::origin_of(GetParam().uri), GetParam().expected); }

// The remote rows are near misses: a port, user info, a longer host, another host or scheme, the
// app URI appearing only inside a path or a data payload, an empty string, and the scheme without
// its double slash.
INSTANTIATE_TEST_SUITE_P(Cases, OriginOf,
                         ::testing::Values(Case{"app://localhost/index.html", shell::Origin::local},
                                           Case{"app://localhost", shell::Origin::local},
                                           Case{"app://localhost/a?q=1#f", shell::Origin::local},
                                           Case{"APP://LocalHost/x", shell::Origin::local},
                                           Case{"app://localhost:8080/", shell::Origin::remote},
                                           Case{"app://user@localhost/", shell::Origin::remote},
                                           Case{"app://localhost.evil/", shell::Origin::remote},
                                           Case{"app://other/", shell::Origin::remote},
                                           Case{"http://localhost/", shell::Origin::remote},
                                           Case{"http://127.0.0.1:8000/app://localhost/", shell::Origin::remote},
                                           Case{"data:text/html,app://localhost", shell::Origin::remote},
                                           Case{"about:blank", shell::Origin::remote},
                                           Case{"", shell::Origin::remote},
                                           Case{"app:localhost", shell::Origin::remote}));

}  // namespace
