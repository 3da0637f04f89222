// The generated application context: the configuration's values, the window
// "main" against the defaults, the package description, the icon, the page
// scripts and the members that stay absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumivane/context.h"
#include "shell/context/semver.h"

namespace {

// Builds from an asset store made of three empty arguments; AbsentAndConstantMembers checks that
// the context holds this same store.
shell::AppContext make_context() { return lumivane::generate_context(shell::AssetStore({}, {}, {})); }

class GeneratedContext : public ::testing::Test {
 protected:
  // A fresh context for each test.
  shell::AppContext context = make_context();
};

TEST_F(GeneratedContext, AppConfigValues) {
  const shell::AppConfig& config = context.config;
  EXPECT_EQ(config.app_name, "Lumivane");
  EXPECT_EQ(config.version, "1.0.3");
  EXPECT_EQ(config.identifier, "com.lumivane.desktop");
  EXPECT_EQ(config.frontend_dir, "../../shared");
  EXPECT_TRUE(config.global_bridge);
  EXPECT_FALSE(config.content_security_policy.has_value());
  EXPECT_FALSE(config.freeze_object_prototype);
  EXPECT_FALSE(config.gtk_app_id);
  // The plugins object dumps compactly, holding only the deep-link entry with one scheme.
  EXPECT_EQ(config.plugins.dump(), R"({"deep-link":{"desktop":{"schemes":["lumivane"]}}})");
}

TEST_F(GeneratedContext, PackagingSettings) {
  const shell::PackagingSettings& packaging = context.config.packaging;
  // Icons keep configuration order, including the formats meant for other platforms.
  EXPECT_EQ(packaging.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                       "icons/128x128@2x.png", "icons/icon.icns",
                                                       "icons/icon.ico"}));
  EXPECT_EQ(packaging.rpm_release, "1");
  EXPECT_EQ(packaging.rpm_epoch, 0u);
  EXPECT_EQ(packaging.macos_minimum_system_version, "10.13");
  EXPECT_EQ(packaging.dmg_window_width, 660u);
  EXPECT_EQ(packaging.dmg_window_height, 400u);
  EXPECT_EQ(packaging.dmg_app_position, (shell::DiskImagePoint{180, 170}));
  EXPECT_EQ(packaging.dmg_applications_folder_position, (shell::DiskImagePoint{480, 170}));
  EXPECT_EQ(packaging.ios_minimum_system_version, "15.0");
  EXPECT_EQ(packaging.android_min_sdk_version, 24u);
}

// Exactly one window; apart from the seven keys the configuration sets, every
// one of its keys holds the record's default.
TEST_F(GeneratedContext, MainWindowDiffersFromDefaultsOnlyWhereConfigured) {
  ASSERT_EQ(context.config.windows.size(), 1u);
  // Starts from a default record and sets only the seven configured keys, so whole-record equality
  // catches any other key the generator changed.
  shell::WindowConfig expected;
  expected.title = "Lumivane";
  expected.width = 1280;
  expected.height = 800;
  expected.min_width = 900;
  expected.min_height = 600;
  expected.center = true;
  expected.theme = shell::Theme::dark;
  EXPECT_EQ(context.config.windows.front(), expected);
}

TEST(WindowConfigDefaults, KeysThatShapeTheMainWindow) {
  // These defaults are the baseline the previous test compares against. For example, width 800 and
  // height 600 here become 1280 by 800 in the configured window.
  const shell::WindowConfig w;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  EXPECT_EQ(w.theme, shell::Theme::unset);
  // Grouped by value: every boolean in this list defaults to true.
  for (bool on : {w.create, w.visible, w.focus, w.focusable, w.resizable, w.maximizable, w.minimizable,
                  w.closable, w.decorations, w.shadow, w.drag_drop_enabled, w.allow_link_preview,
                  w.general_autofill_enabled}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {w.center, w.fullscreen, w.maximized, w.transparent, w.always_on_top, w.always_on_bottom,
                   w.visible_on_all_workspaces, w.skip_taskbar, w.content_protected, w.incognito,
                   w.javascript_disabled, w.zoom_hotkeys_enabled, w.browser_extensions_enabled,
                   w.use_https_scheme, w.no_redirection_bitmap, w.hidden_title, w.accept_first_mouse,
                   w.disable_input_accessory_view, w.limit_navigations_to_app_bound_domains}) {
    EXPECT_FALSE(off);
  }
  // Position and size limits default to empty optionals.
  for (const auto& unset : {w.x, w.y, w.min_width, w.min_height, w.max_width, w.max_height}) {
    EXPECT_FALSE(unset.has_value());
  }
  for (const auto& unset : {w.user_agent, w.proxy_url, w.data_directory, w.parent, w.window_classname,
                            w.tabbing_identifier, w.additional_browser_args, w.activity_name,
                            w.created_by_activity_name, w.requested_by_scene_identifier}) {
    EXPECT_FALSE(unset.has_value());
  }
  // These members are tested through their boolean conversion, so each must be false or empty by
  // default.
  EXPECT_FALSE(w.prevent_overflow || w.devtools || w.background_color || w.background_throttling ||
               w.window_effects || w.traffic_light_position || w.data_store_identifier);
  EXPECT_EQ(w.title_bar_style, shell::TitleBarStyle::visible);
  EXPECT_EQ(w.scroll_bar_style, shell::ScrollBarStyle::default_style);
}

TEST(WindowConfigDefaults, ThemeAndTitleBarTexts) {
  struct Case {
    const char* text;
    shell::Theme theme;
    shell::TitleBarStyle style;
  };
  // Theme parsing ignores case and maps anything other than "dark" to light, including the empty
  // string and "darker". Title bar style likewise ignores case, recognises only "transparent" and
  // "overlay", and stays visible otherwise.
  for (const Case& c : {Case{"dark", shell::Theme::dark, shell::TitleBarStyle::visible},
                        Case{"DaRk", shell::Theme::dark, shell::TitleBarStyle::visible},
                        Case{"light", shell::Theme::light, shell::TitleBarStyle::visible},
                        Case{"", shell::Theme::light, shell::TitleBarStyle::visible},
                        Case{"darker", shell::Theme::light, shell::TitleBarStyle::visible},
                        Case{"Transparent", shell::Theme::light, shell::TitleBarStyle::transparent},
                        Case{"OVERLAY", shell::Theme::light, shell::TitleBarStyle::overlay}}) {
    EXPECT_EQ(shell::theme_from_text(c.text), c.theme) << c.text;
    EXPECT_EQ(shell::title_bar_style_from_text(c.text), c.style) << c.text;
  }
}

TEST_F(GeneratedContext, PackageMetadata) {
  const shell::PackageMetadata& package = context.package;
  EXPECT_EQ(package.name, "Lumivane");
  // The package version parses to 1.0.3 and formats back to the same text as the configured
  // version, so the two agree.
  EXPECT_EQ(package.version, (shell::SemVer{1, 0, 3, {}, {}}));
  EXPECT_EQ(shell::format_semver(package.version), "1.0.3");
  EXPECT_EQ(shell::format_semver(package.version), context.config.version);
  EXPECT_EQ(package.authors, "Lumivane");
  EXPECT_EQ(package.description, "Lumivane para escritorio");
  EXPECT_EQ(package.package_name, "lumivane-desktop");
}

TEST_F(GeneratedContext, DefaultWindowIconIsStaticStraightAlpha32x32) {
  ASSERT_TRUE(context.default_window_icon.has_value());
  const shell::RgbaImage& icon = *context.default_window_icon;
  EXPECT_EQ(icon.width(), 32u);
  EXPECT_EQ(icon.height(), 32u);
  // 32 by 32 pixels at 4 bytes each gives 4096 bytes.
  ASSERT_EQ(icon.rgba().size(), 4096u);
  EXPECT_FALSE(icon.owns_pixels());
  // Referred to, not copied: a second record points at the same bytes.
  const shell::AppContext other = make_context();
  EXPECT_EQ(other.default_window_icon->rgba().data(), icon.rgba().data());

  // Pixel (x, y) starts at byte (y*32 + x)*4; for example, (16, 1) starts at (32 + 16)*4 = 192.
  // Index 3 is alpha and index 2 is blue.
  auto pixel = [&](int x, int y) { return icon.rgba().subspan(static_cast<std::size_t>((y * 32 + x) * 4), 4); };
  // Transparent rows at the top and bottom edges.
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(pixel(x, 0)[3], 0) << x;
    EXPECT_EQ(pixel(x, 31)[3], 0) << x;
  }
  // The badge's purple top edge is partly transparent; with straight alpha its
  // colour is as bright as the opaque pixel below it (premultiplied, its blue
  // would be scaled down by the alpha).
  const auto edge = pixel(16, 1);
  const auto below = pixel(16, 2);
  ASSERT_GT(edge[3], 0);
  ASSERT_LT(edge[3], 200);
  ASSERT_EQ(below[3], 255);
  EXPECT_GT(below[2], below[0]) << "purple: more blue than red";
  // The edge's blue must be at least 90% of the opaque blue below it. Premultiplied by an alpha
  // under 200, it would fall below 200/255, about 78%, of that value and fail.
  EXPECT_GE(edge[2] * 10, below[2] * 9);
  // A premultiplied channel can never exceed its alpha, so blue above alpha confirms straight
  // alpha.
  EXPECT_GT(edge[2], edge[3]);
}

TEST_F(GeneratedContext, SevenBridgeScriptsInOrder) {
  ASSERT_TRUE(context.global_api_scripts.has_value());
  const shell::GlobalApiScripts& scripts = *context.global_api_scripts;
  ASSERT_EQ(scripts.size(), 7u);
  // Each script defines its own member, in the order the shell runs them.
  const std::vector<std::string_view> definitions = {
      "Object.defineProperty(window, 'shellBridge'", "Object.defineProperty(bridge, 'clipboardManager'",
      "Object.defineProperty(bridge, 'deepLink'",    "Object.defineProperty(bridge, 'dialog'",
      "Object.defineProperty(bridge, 'fs'",          "Object.defineProperty(bridge, 'notification'",
      "Object.defineProperty(bridge, 'shell'"};
  // Each script is searched for its own defineProperty call. The first defines the window-level
  // object, and the rest add members to it.
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    EXPECT_NE(scripts[i].find(definitions[i]), std::string_view::npos) << "script " << i;
  }
  // The dialog script at index 3 also replaces window.alert and window.confirm.
  EXPECT_NE(scripts[3].find("window.alert = "), std::string_view::npos);
  EXPECT_NE(scripts[3].find("window.confirm = "), std::string_view::npos);
  const shell::AppContext other = make_context();
  // Both contexts share the same data pointer, so the scripts are views of static text rather than
  // per-call copies.
  EXPECT_EQ((*other.global_api_scripts)[0].data(), scripts[0].data()) << "scripts are static data";
}

TEST_F(GeneratedContext, AbsentAndConstantMembers) {
  EXPECT_FALSE(context.app_icon.has_value());
  EXPECT_FALSE(context.tray_icon.has_value());
  EXPECT_EQ(context.bridge_pattern, shell::BridgePattern::plain);
  ASSERT_NE(context.assets, nullptr);
  EXPECT_TRUE(context.assets->list_entries().empty()) << "the store handed in";
}

TEST_F(GeneratedContext, AuthorityRefusesUngrantedPluginCommands) {
  const shell::CallSite main_page{"main", "main", shell::Origin::local, "app://localhost/index.html"};
  // With no grants, even the local main page is refused plugin commands, whether the command
  // exists or not.
  EXPECT_FALSE(context.authority.admits("plugin:window|close", main_page));
  EXPECT_FALSE(context.authority.admits("plugin:dialog|confirm", main_page));
  EXPECT_FALSE(context.authority.admits("plugin:nothing|at_all", main_page));
  const shell::CallSite remote{"main", "main", shell::Origin::remote, "https://example.com/"};
  // A remote site is refused as well.
  EXPECT_FALSE(context.authority.admits("plugin:clipboard-manager|write_text", remote));
}

// Only the windows, plugins and version are compared between the two generator entry points.
TEST(GenerateContextOnce, BuildsTheSameRecord) {
  const shell::AppContext a = lumivane::generate_context_once(shell::AssetStore({}, {}, {}));
  const shell::AppContext b = make_context();
  EXPECT_EQ(a.config.windows, b.config.windows);
  EXPECT_EQ(a.config.plugins, b.config.plugins);
  EXPECT_EQ(a.package.version, b.package.version);
}

}  // namespace

namespace {

// Copies and moves keep the pixels reachable: a copy of an owned image owns
// its own bytes, a borrowed one keeps pointing at the static data.
TEST(RgbaImage, OwnershipSurvivesCopiesAndMoves) {
  // Eight bytes: two pixels of four bytes each, laid out as 2 by 1.
  static constexpr std::uint8_t kStatic[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto borrowed = shell::RgbaImage::borrowed(kStatic, 2, 1);
  ASSERT_TRUE(borrowed.has_value());
  const shell::RgbaImage borrowed_copy = *borrowed;
  // Copying a borrowed image keeps pointing at the same static bytes.
  EXPECT_EQ(borrowed_copy.rgba().data(), kStatic);
  EXPECT_FALSE(borrowed_copy.owns_pixels());

  auto owned = shell::RgbaImage::owned({9, 8, 7, 6}, 1, 1);
  ASSERT_TRUE(owned.has_value());
  shell::RgbaImage copy = *owned;
  // Copying an owned image gives the copy its own bytes at a new address.
  EXPECT_NE(copy.rgba().data(), owned->rgba().data());
  const shell::RgbaImage moved = std::move(*owned);
  EXPECT_EQ(std::vector<std::uint8_t>(moved.rgba().begin(), moved.rgba().end()),
            (std::vector<std::uint8_t>{9, 8, 7, 6}));
  // Assigning a borrowed image over an owned copy makes the copy borrow.
  copy = borrowed_copy;
  EXPECT_EQ(copy.rgba().data(), kStatic);

  // to_owned copies the bytes into an owned image with equal content.
  const shell::RgbaImage detached = borrowed_copy.to_owned();
  EXPECT_TRUE(detached.owns_pixels());
  EXPECT_TRUE(std::equal(detached.rgba().begin(), detached.rgba().end(), kStatic));
}

TEST(RgbaImage, RejectsByteCountsThatDoNotMatchTheSize) {
  static constexpr std::uint8_t kStatic[8] = {};
  // Eight bytes fit only 2 by 1: 1 by 1 needs 4 and 3 by 1 needs 12, so both are rejected.
  EXPECT_FALSE(shell::RgbaImage::borrowed(kStatic, 1, 1).has_value());
  EXPECT_FALSE(shell::RgbaImage::borrowed(kStatic, 3, 1).has_value());
  // 2^31 by 2^31 pixels at 4 bytes each is 2^64 bytes, which does not fit a 64-bit size and wraps
  // to zero if multiplied unchecked. The factory must still reject it.
  EXPECT_FALSE(shell::RgbaImage::owned(std::vector<std::uint8_t>(8), 0x80000000u, 0x80000000u).has_value());
  // Zero by zero with no bytes is accepted.
  EXPECT_TRUE(shell::RgbaImage::borrowed(std::span<const std::uint8_t>{}, 0, 0).has_value());
}

}  // namespace
