// Loading the indicator library by name: which names are passed over, and why.
#include "shell/tray/indicator_library.h"

#include "shell/base/gobject_ptr.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <glib.h>

#include <fstream>
#include <string>
#include <vector>

namespace shell {
namespace {

class IndicatorLibraryTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder holding one zero-byte file named like a shared
  // library: a name that exists but does not load.
  void SetUp() override {
    GUniquePtr<gchar> dir(g_dir_make_tmp("indicator-test-XXXXXX", nullptr));
    ASSERT_NE(dir.get(), nullptr);
    dir_ = dir.get();
    // dlopen refuses an empty file ("file too short").
    empty_ = dir_ + "/empty.so";
    // Opening and closing an ofstream creates the file with no content.
    std::ofstream(empty_).close();
  }
  // The file is removed before the folder, since g_rmdir only removes an empty folder.
  void TearDown() override {
    g_unlink(empty_.c_str());
    g_rmdir(dir_.c_str());
  }

  std::string dir_;
  std::string empty_;
};

struct LoadCase {
  const char* name;
  std::vector<std::string> names;  // "EMPTY" stands for the empty file
  bool loads;
  const char* loaded_name;  // when it loads
  std::vector<const char*> reasons;  // error fragments when it does not
};

TEST_F(IndicatorLibraryTest, TriesNamesInOrderAndPassesOverUnusableOnes) {
  // The libz.so.1 cases use a real library that loads but lacks the indicator functions, so it
  // counts as unusable and the next name is tried.
  const std::vector<LoadCase> cases = {
      {"the usual name loads", {"libayatana-appindicator3.so.1"}, true,
       "libayatana-appindicator3.so.1", {}},
      {"a file that does not load falls through",
       {"EMPTY", "libappindicator3.so.1"}, true, "libappindicator3.so.1", {}},
      {"a library without the functions falls through",
       {"libz.so.1", "libayatana-appindicator3.so.1"}, true, "libayatana-appindicator3.so.1", {}},
      {"nothing usable names every reason",
       {"EMPTY", "libz.so.1", "no-such-indicator.so"}, false, nullptr,
       {"no application indicator library could be loaded", "empty.so: ",
        "libz.so.1: loaded, but has no app_indicator_new", "no-such-indicator.so: "}},
      {"no names at all", {}, false, nullptr, {"could be loaded ()"}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names = c.names;
    // The empty file's path is known only after SetUp, so the "EMPTY" placeholder is swapped for
    // it here.
    for (auto& n : names)
      if (n == "EMPTY") n = empty_;
    std::vector<const char*> pointers;
    // These c_str pointers stay valid because names is not changed after this point and outlives
    // the call.
    for (auto& n : names) pointers.push_back(n.c_str());

    auto library = load_indicator_library(pointers);
    ASSERT_EQ(library.ok(), c.loads) << (library.ok() ? library.value().name : library.error());
    if (c.loads) {
      EXPECT_EQ(library.value().name, c.loaded_name);
      // A loaded result must carry all three looked-up functions, not only the one whose absence
      // rules a library out.
      EXPECT_NE(library.value().new_indicator, nullptr);
      EXPECT_NE(library.value().set_status, nullptr);
      EXPECT_NE(library.value().set_menu, nullptr);
    } else {
      for (const char* reason : c.reasons)
        EXPECT_NE(library.error().find(reason), std::string::npos) << library.error();
    }
  }
}

TEST(IndicatorLibraryNames, AreTriedInTheDocumentedOrder) {
  const std::vector<std::string> expected = {"libayatana-appindicator3.so.1", "libappindicator3.so.1",
                                             "libayatana-appindicator3.so", "libappindicator3.so"};
  // The size is checked first so the loop below never indexes past the end of
  // indicator_library_names.
  ASSERT_EQ(indicator_library_names.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(indicator_library_names[i], expected[i]);
}

}  // namespace
}  // namespace shell
