// The serving rule over the fixture store: path normalisation, the fallback
// chain ending at the start page, UTF-8 repair of pages, content types.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compress.h"
#include "fixture_assets/asset_tables.h"
#include "perfect_hash_builder.h"
#include "shell/assets/serve.h"
#include "test_support.h"

namespace {

// Maps an asset path such as "/broken.html" to its fixture file. The leading '/' is cut first,
// because joining an absolute path with std::filesystem's / would drop FIXTURE_DIR, so the path
// must start with '/'.
std::vector<std::uint8_t> fixture_file(const std::string& path) {
  return assets_test::read_bytes(std::filesystem::path(FIXTURE_DIR) / path.substr(1));
}

TEST(ServeAsset, Table) {
  // Each case pairs a request with the asset that must answer it. The table fixes the lookup: the
  // request is percent-decoded, a doubled leading slash and a trailing slash are ignored, and case
  // must match exactly. An extensionless path is tried with ".html" or "/index.html" added, and
  // anything else, including a path that decodes to invalid UTF-8 or a NUL, gets the start page.
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const struct {
    std::string request;
    std::string served;
    // The type follows the request, not the asset served: "/js/missing.js" falls back yet stays
    // script, and "PIXEL.PNG" stays image/png, so extensions match without regard to case. Where
    // no extension type applies, as for "/noext", the ".bin" files and "/MEDIA/BIG.BIN", the type
    // expected is that of the served content.
    std::string content_type;
  } cases[] = {
      {"", "/index.html", "text/html; charset=utf-8"},
      {"/", "/index.html", "text/html; charset=utf-8"},
      {"/index.html", "/index.html", "text/html; charset=utf-8"},
      {"//index.html", "/index.html", "text/html; charset=utf-8"},
      {"/home", "/home.html", "text/html; charset=utf-8"},  // no extension: sniffed
      {"/home/", "/home.html", "text/html; charset=utf-8"},
      {"/home.html", "/home.html", "text/html; charset=utf-8"},
      {"/sub", "/sub/index.html", "text/html; charset=utf-8"},
      {"/sub/", "/sub/index.html", "text/html; charset=utf-8"},
      {"/js/app.js", "/js/app.js", "text/javascript; charset=utf-8"},
      // A missing script gets the start page, typed by the requested path.
      {"/js/missing.js", "/index.html", "text/javascript; charset=utf-8"},
      {"/no/such/page", "/index.html", "text/html; charset=utf-8"},
      {"/js/%61pp.js", "/js/app.js", "text/javascript; charset=utf-8"},
      {"/css/main%2Ecss", "/css/main.css", "text/css; charset=utf-8"},
      {"/css/pages/home.css", "/css/pages/home.css", "text/css; charset=utf-8"},
      {"/%E2%82", "/index.html", "text/html; charset=utf-8"},  // invalid UTF-8 once decoded
      {"/%ff%fe.js", "/index.html", "text/javascript; charset=utf-8"},
      {"/index.html%00", "/index.html", "text/html; charset=utf-8"},
      {"/js/modules/i18n/pt-BR/common.json", "/js/modules/i18n/pt-BR/common.json", "application/json"},
      {"/assets/icons/home.svg", "/assets/icons/home.svg", "image/svg+xml"},
      {"/assets/img/pixel.png", "/assets/img/pixel.png", "image/png"},
      {"/docs/README.md", "/docs/README.md", "text/markdown; charset=utf-8"},
      {"/assets/empty.txt", "/assets/empty.txt", "text/plain; charset=utf-8"},
      {"/noext", "/noext", "text/plain; charset=utf-8"},
      {"/assets/all-bytes.bin", "/assets/all-bytes.bin", "application/octet-stream"},
      {"/media/big.bin", "/media/big.bin", "text/plain; charset=utf-8"},
      {"/MEDIA/BIG.BIN", "/index.html", "text/html; charset=utf-8"},
      {"/assets/img/PIXEL.PNG", "/index.html", "image/png"},
  };
  for (const auto& c : cases) {
    // Every request gets 200 here; only a store without a start page answers otherwise, as
    // MissingStartPageIsAnError shows.
    const shell::ServedAsset served = shell::serve_asset(store, c.request);
    EXPECT_EQ(served.status, 200) << c.request;
    EXPECT_EQ(served.path, c.served) << c.request;
    EXPECT_EQ(served.content_type, c.content_type) << c.request;
    EXPECT_EQ(served.body, *store.get(c.served)) << c.request;
  }
}

// Whole addresses as the engine hands them over: only the shell's own origin
// is served, by the same rule, with a stray "%" taken literally.
TEST(ServeAsset, AddressesOfTheOwnOriginOnly) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const struct {
    std::string address;
    std::optional<std::string> served;  // nothing: refused as another origin
  } cases[] = {
      {"app://localhost/home.html", "/home.html"},
      {"app://localhost", "/index.html"},
      {"app://localhost/home?x=1#top", "/home.html"},
      {"app://LocalHost/home.html", "/home.html"},
      {"APP://LOCALHOST/js/app.js", "/js/app.js"},
      {"app://localhost/%zz", "/index.html"},
      {"app://localhost/home.html?q=100%", "/home.html"},
      {"app://localhost/home.html#50%", "/home.html"},
      {"app://localhost/%", "/index.html"},
      {"app://localhost:8123/index.html", std::nullopt},
      {"app://localhost:80/index.html", std::nullopt},
      {"app://user@localhost/index.html", std::nullopt},
      {"app://user:pw@localhost/index.html", std::nullopt},
      {"app://localhost.evil/index.html", std::nullopt},
      {"app://other/index.html", std::nullopt},
      {"app:///index.html", std::nullopt},
      {"http://localhost/index.html", std::nullopt},
      {"app:localhost/index.html", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // asset_request_path does the origin check and yields the path to serve. Scheme and host
    // compare without case, while any port, user part, other or empty host, other scheme or
    // missing "//" is refused. Query and fragment are dropped, which is why a "%" in them never
    // reaches percent-decoding.
    const std::optional<std::string> path = shell::asset_request_path(c.address);
    // ASSERT ends the test on a mismatch, so `*c.served` below is read only when the case expects
    // a path.
    ASSERT_EQ(path.has_value(), c.served.has_value()) << c.address;
    if (!path) continue;
    const shell::ServedAsset served = shell::serve_asset(store, *path);
    EXPECT_EQ(served.status, 200) << c.address;
    EXPECT_EQ(served.path, *c.served) << c.address;
  }
}

TEST(ServeAsset, HostileRequestsGetTheStartPage) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  std::string escaped_bytes;
  // 200000 copies of "%ff" make a 600000-character request that decodes to 200000 0xff bytes, none
  // of them valid UTF-8.
  for (int i = 0; i < 200000; ++i) escaped_bytes += "%ff";
  // None of these names an asset, so each, including the NUL-bearing and "..%2F" paths and those
  // without a leading '/', must reach the start page.
  const std::string requests[] = {
      std::string(1u << 20, 'a'), escaped_bytes, "\xff\xfe\x80", std::string("/\0\0", 3), "%", "/%", "%2F",
      "/..", "///", "/index.html/..%2F..%2Fetc/passwd",
  };
  for (const std::string& request : requests) {
    const shell::ServedAsset served = shell::serve_asset(store, request);
    EXPECT_EQ(served.status, 200) << request.substr(0, 40);
    EXPECT_EQ(served.path, "/index.html") << request.substr(0, 40);
    EXPECT_EQ(served.body, *store.get("/index.html"));
  }
}

TEST(ServeAsset, PagesAreServedAsValidUtf8) {
  const shell::AssetStore store = fixture_assets::make_asset_store();
  const shell::ServedAsset served = shell::serve_asset(store, "/broken");
  EXPECT_EQ(served.path, "/broken.html");
  const std::string r = "\xEF\xBF\xBD";
  // Two stray bytes become two replacement characters and the cut-short sequence becomes one, the
  // same maximal-subpart rule as to_valid_utf8.
  const std::string expected = "<!doctype html>\n<p>bad bytes: " + r + r + " and a cut sequence " + r + " end</p>\n";
  EXPECT_EQ(std::string(served.body.begin(), served.body.end()), expected);
  // The fixture file on disk differs, so the repair happens while serving.
  EXPECT_NE(served.body, fixture_file("/broken.html"));
  // Other types pass through untouched, even when they are not text.
  EXPECT_EQ(shell::serve_asset(store, "/assets/all-bytes.bin").body,
            assets_test::read_bytes(std::filesystem::path(FIXTURE_DIR) / "assets/all-bytes.bin"));
}

TEST(ServeAsset, MissingStartPageIsAnError) {
  const std::string path = "/app.js";
  const std::string content = "export {};\n";
  // A single script, compressed and given a perfect-hash table of its own, makes a store that has
  // no "/index.html".
  auto stream = asset_packer::compress_file({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, 5);
  auto tables = asset_packer::build_perfect_hash({path});
  ASSERT_TRUE(stream && tables);
  const shell::AssetEntry entries[] = {{path, stream.value()}};
  const shell::AssetStore store({tables.value().key, tables.value().displacements, entries}, {}, {});

  // Each of these ends at the start page, directly or as the last fallback, so each must fail with
  // 500, a plain-text reason and an empty served path.
  for (const std::string request : {"", "/", "/missing.js", "/index.html"}) {
    const shell::ServedAsset served = shell::serve_asset(store, request);
    EXPECT_EQ(served.status, 500) << request;
    EXPECT_EQ(served.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(std::string(served.body.begin(), served.body.end()), "asset not found: /index.html");
    EXPECT_EQ(served.path, "");
  }
  // An existing asset is still served, so a missing start page breaks only the requests that need
  // it.
  const shell::ServedAsset found = shell::serve_asset(store, "/app.js");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(std::string(found.body.begin(), found.body.end()), content);
}

}  // namespace
