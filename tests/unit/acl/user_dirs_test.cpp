// The user's base folders by the XDG rules: invalid values are ignored, the
// home comes from the password database when $HOME is unusable, and with no
// absolute home at all there are no folders.
#include "shell/acl/user_dirs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;  // what is set, empty values included

// Turns the map into the environment lookup that base_dirs_from expects. An absent name gives
// nullopt and a present one gives its stored string, empty included, so unset and empty can be
// told apart. The password-database lookup returns password_home exactly as given.
shell::Result<shell::BaseDirs> dirs_for(const Environment& environment, std::optional<std::string> password_home) {
  return shell::base_dirs_from(
      [&](const char* name) -> std::optional<std::string> {
        auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
      },
      [&] { return password_home; });
}

TEST(UserDirs, InvalidValuesFallBackToTheDefaults) {
  const Environment full{{"HOME", "/h"},
                         {"XDG_CONFIG_HOME", "/x/config"},
                         {"XDG_DATA_HOME", "/x/data"},
                         {"XDG_CACHE_HOME", "/x/cache"},
                         {"XDG_RUNTIME_DIR", "/run/user/7"},
                         {"XDG_BIN_HOME", "/x/bin"}};
  struct Case {
    const char* name;
    const char* variable;
    std::optional<std::string> value;  // nothing: unset
    shell::BaseDirs expected;
  };
  const shell::BaseDirs set{"/x/config", "/x/data", "/x/cache", "/h", "/run/user/7", "/x/bin"};
  // Builds a case's expected result: the fully set values, with only the one field that the case
  // changes.
  auto with = [&](auto change) {
    shell::BaseDirs dirs = set;
    change(dirs);
    return dirs;
  };
  // An unusable XDG_RUNTIME_DIR takes the cache folder as it was computed, "/x/cache" here, rather
  // than a home-based default. An unusable HOME takes the password home "/pw", while "/" is kept
  // because it is absolute.
  const Case cases[] = {
      {"all set and absolute", "HOME", "/h", set},
      {"config empty", "XDG_CONFIG_HOME", "", with([](auto& d) { d.config_home = "/h/.config"; })},
      {"config relative", "XDG_CONFIG_HOME", "rel/config", with([](auto& d) { d.config_home = "/h/.config"; })},
      {"config unset", "XDG_CONFIG_HOME", std::nullopt, with([](auto& d) { d.config_home = "/h/.config"; })},
      {"data empty", "XDG_DATA_HOME", "", with([](auto& d) { d.data_home = "/h/.local/share"; })},
      {"data relative", "XDG_DATA_HOME", "./data", with([](auto& d) { d.data_home = "/h/.local/share"; })},
      {"data unset", "XDG_DATA_HOME", std::nullopt, with([](auto& d) { d.data_home = "/h/.local/share"; })},
      {"cache empty", "XDG_CACHE_HOME", "", with([](auto& d) { d.cache_home = "/h/.cache"; })},
      {"cache relative", "XDG_CACHE_HOME", "~/.cache", with([](auto& d) { d.cache_home = "/h/.cache"; })},
      {"cache unset", "XDG_CACHE_HOME", std::nullopt, with([](auto& d) { d.cache_home = "/h/.cache"; })},
      {"bin relative", "XDG_BIN_HOME", "bin", with([](auto& d) { d.bin_home = "/h/.local/bin"; })},
      {"runtime relative: the cache folder", "XDG_RUNTIME_DIR", "run", with([](auto& d) { d.runtime_dir = "/x/cache"; })},
      {"runtime unset", "XDG_RUNTIME_DIR", std::nullopt, with([](auto& d) { d.runtime_dir = "/x/cache"; })},
      {"HOME empty: the password database's", "HOME", "", with([](auto& d) { d.home = "/pw"; })},
      {"HOME unset", "HOME", std::nullopt, with([](auto& d) { d.home = "/pw"; })},
      {"HOME relative", "HOME", "home/me", with([](auto& d) { d.home = "/pw"; })},
      {"HOME the root folder", "HOME", "/", with([](auto& d) { d.home = "/"; })},
  };
  // Each case starts from the full environment and sets or removes a single variable. The password
  // home is "/pw", so "/pw" in an expectation means $HOME was rejected. The XDG folders are still
  // absolute, so they keep their own values even then.
  for (const Case& c : cases) {
    Environment environment = full;
    if (c.value) {
      environment[c.variable] = *c.value;
    } else {
      environment.erase(c.variable);
    }
    shell::Result<shell::BaseDirs> got = dirs_for(environment, "/pw");
    ASSERT_TRUE(got) << c.name << ": " << got.error();
    const shell::BaseDirs& d = got.value();
    EXPECT_EQ(d.home, c.expected.home) << c.name;
    EXPECT_EQ(d.config_home, c.expected.config_home) << c.name;
    EXPECT_EQ(d.data_home, c.expected.data_home) << c.name;
    EXPECT_EQ(d.cache_home, c.expected.cache_home) << c.name;
    EXPECT_EQ(d.runtime_dir, c.expected.runtime_dir) << c.name;
    EXPECT_EQ(d.bin_home, c.expected.bin_home) << c.name;
  }
}

TEST(UserDirs, DefaultsHangOnTheFallbackHome) {
  // The empty HOME sends the home to the password value "/var/lib/me". The relative XDG_DATA_HOME
  // "d" is dropped, so data becomes "/var/lib/me/.local/share", and the unset config becomes
  // "/var/lib/me/.config". With home "/" the defaults join without a doubled slash, giving
  // "/.cache".
  shell::Result<shell::BaseDirs> got = dirs_for({{"HOME", ""}, {"XDG_DATA_HOME", "d"}}, "/var/lib/me");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got.value().data_home, "/var/lib/me/.local/share");
  EXPECT_EQ(got.value().config_home, "/var/lib/me/.config");
  shell::Result<shell::BaseDirs> root = dirs_for({{"HOME", "/"}}, std::nullopt);
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root.value().cache_home, "/.cache");
}

TEST(UserDirs, NoAbsoluteHomeIsAnError) {
  // Each pair is an unusable $HOME (unset, empty or relative) with an unusable password home. The
  // absolute XDG_DATA_HOME does not rescue it, and the error must start with the fixed prefix.
  for (const auto& [home, password_home] :
       {std::pair<std::optional<std::string>, std::optional<std::string>>{std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"", ""},
        {"rel", "also/relative"}}) {
    Environment environment{{"XDG_DATA_HOME", "/x/data"}};
    if (home) environment["HOME"] = *home;
    shell::Result<shell::BaseDirs> got = dirs_for(environment, password_home);
    ASSERT_FALSE(got) << home.value_or("(unset)");
    EXPECT_TRUE(got.error().starts_with("the user's home folder is unknown: ")) << got.error();
  }
}

}  // namespace
