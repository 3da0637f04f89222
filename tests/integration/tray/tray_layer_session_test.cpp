// The tray layer against the real indicator library on a real session bus:
// what a panel would see through D-Bus, and a click coming back as an id.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/app/app.h"
#include "shell/base/gobject_ptr.h"
#include "shell/composition/new_app_builder.h"
#include "shell/context/app_context.h"
#include "shell/tray/menu.h"
#include "shell/tray/tray_icon.h"

namespace shell {
namespace {

// The layer only passes the application through to its handlers and keeps
// its trays there until exit; an application with no windows is enough.
App* app_under_test = nullptr;

// Calls a method on our own connection. The indicator answers from this
// thread's main loop, so the call runs asynchronously while the loop spins.
GUniquePtr<GVariant> call_self(const std::string& path, const char* interface, const char* method,
                               GVariant* parameters, std::string* error_text = nullptr) {
  // Takes its own reference to the shared session connection, the one the indicator exported on,
  // so the call's destination is this process's own unique name; adopt drops that reference when
  // the function returns.
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // Pending lives on this stack frame and the callback writes into it, which holds only because
  // the loop below does not return until done is set.
  struct Pending {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
  } pending;
  g_dbus_connection_call(
      bus.get(), g_dbus_connection_get_unique_name(bus.get()), path.c_str(), interface, method, parameters,
      nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GUniquePtr<GError> error;
        // On error the finish call returns null, so reply stays null and the caller gets an empty
        // pointer, while the message is kept for error_text.
        p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out_ptr(error));
        if (error) p->error = error->message;
        p->done = true;
      },
      &pending);
  while (!pending.done) g_main_context_iteration(nullptr, TRUE);
  // error_text is optional; with the default null, an empty reply is the only sign of failure.
  if (error_text) *error_text = pending.error;
  // Ownership of the reply passes to the caller.
  return GUniquePtr<GVariant>(pending.reply);
}

// Polls until the indicator has exported its menu (it needs the main loop).
GUniquePtr<GVariant> wait_for_layout(const std::string& menu_path) {
  // Gives the indicator up to ten seconds, since it exports its menu only as its own main-loop
  // work completes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The property names each layout node should carry; the array is null-terminated as the ^as
    // format requires.
    const char* props[] = {"label", "type", "visible", "enabled", nullptr};
    // Parent 0 with depth -1 asks for the root and every descendant; the floating variant from
    // g_variant_new is consumed by the call.
    auto reply = call_self(menu_path, "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii^as)", 0, -1, props));
    // While the menu is not yet exported the call fails and comes back empty, so the loop retries.
    if (reply) return reply;
    // Drains pending events without blocking so the indicator can make progress before the 20 ms
    // sleep.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20000);
  }
  // Null after the deadline; callers assert on it.
  return nullptr;
}

// One direct child of the exported root as dbusmenu sends it; properties missing from the reply
// keep the defaults set in children_of.
struct ExportedEntry {
  int id;
  std::string label;
  std::string type;
  bool visible;
  bool enabled;
};

// Unpacks a GetLayout reply, shaped (revision, (id, properties, children)), into the root's direct
// children only; deeper levels are ignored.
std::vector<ExportedEntry> children_of(GVariant* layout_reply) {
  std::vector<ExportedEntry> entries;
  guint revision = 0;
  GVariant* raw_root = nullptr;
  // The @ format hands back a new reference to the root tuple, which is adopted on the next line.
  g_variant_get(layout_reply, "(u@(ia{sv}av))", &revision, &raw_root);
  GUniquePtr<GVariant> root(raw_root);
  // Index 2 of the root tuple is its array of children, each boxed in a variant.
  GUniquePtr<GVariant> children(g_variant_get_child_value(root.get(), 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    GUniquePtr<GVariant> boxed(g_variant_get_child_value(children.get(), i));
    GUniquePtr<GVariant> child(g_variant_get_variant(boxed.get()));
    // A missing type means "standard" and missing visible or enabled means true, so the map only
    // holds properties that differ from these.
    ExportedEntry entry{0, "", "standard", true, true};
    g_variant_get_child(child.get(), 0, "i", &entry.id);
    GUniquePtr<GVariant> props(g_variant_get_child_value(child.get(), 1));
    const gchar* text = nullptr;
    // &s borrows the string from props, so it is copied into the entry while props is still alive.
    if (g_variant_lookup(props.get(), "label", "&s", &text)) entry.label = text;
    if (g_variant_lookup(props.get(), "type", "&s", &text)) entry.type = text;
    // When the key is absent, lookup leaves the default untouched.
    g_variant_lookup(props.get(), "visible", "b", &entry.visible);
    g_variant_lookup(props.get(), "enabled", "b", &entry.enabled);
    entries.push_back(entry);
  }
  return entries;
}

// The value inside a Properties.Get reply.
GUniquePtr<GVariant> property_value(const GUniquePtr<GVariant>& reply) {
  GVariant* value = nullptr;
  // Properties.Get answers with a single variant; (v) unwraps it into a new reference that the
  // returned pointer owns.
  g_variant_get(reply.get(), "(v)", &value);
  return GUniquePtr<GVariant>(value);
}

// Builds a 32×32 RGBA image, 4 bytes per pixel: red rises by 8 along each row, green and blue stay
// 0, and alpha is 200, so the written file must keep an alpha channel.
RgbaImage gradient_icon() {
  std::vector<std::uint8_t> pixels(32 * 32 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // i / 4 is the pixel index and % 32 its column; for example i = 40 is pixel 10, so red is 80,
    // and column 31 gives 248.
    pixels[i] = static_cast<std::uint8_t>(i / 4 % 32 * 8);
    pixels[i + 3] = 200;
  }
  return *RgbaImage::owned(std::move(pixels), 32, 32);
}

// Builds a five-entry menu, checks what a panel sees over D-Bus, then clicks three entries and
// checks the ids that come back.
TEST(TrayLayer, ExportsTheMenuVisiblyAndReportsActivatedIds) {
  std::vector<MenuEntry> entries;
  // The ids "open" and "Open" differ only in case, and the first label has a non-ASCII character,
  // so ids and text must pass through unaltered.
  for (auto made : {new_menu_item("open", "Open ✓", true), new_menu_item("Open", "Open (other)", true),
                    new_menu_item("off", "Disabled", false), new_separator(),
                    new_menu_item("quit", "Quit", true, "<Control>q")}) {
    ASSERT_TRUE(made.ok()) << made.error();
    entries.push_back(made.value());
  }
  auto menu = new_menu(entries);
  ASSERT_TRUE(menu.ok()) << menu.error();

  std::vector<std::string> activated;
  App* seen_app = nullptr;
  auto tray = TrayIconBuilder("layer-test")
                  .icon(gradient_icon())
                  .menu(menu.value())
                  .tooltip("not shown")
                  .on_menu_event([&](App& app, MenuEvent event) {
                    // Records which application the handler received; it must be the one passed to
                    // build.
                    seen_app = &app;
                    activated.push_back(event.id);
                  })
                  .build(*app_under_test);
  ASSERT_TRUE(tray.ok()) << tray.error();
  EXPECT_EQ(&tray.value()->app(), app_under_test);
  EXPECT_EQ(tray.value()->id(), "layer-test");
  EXPECT_EQ(tray.value()->tooltip(), "not shown");

  // "-" becomes "_" in the indicator's object path.
  const std::string item_path = "/org/ayatana/NotificationItem/layer_test";
  // The menu object sits under the item's path with /Menu appended.
  auto layout = wait_for_layout(item_path + "/Menu");
  ASSERT_TRUE(layout) << "menu never exported";
  auto exported = children_of(layout.get());
  // Five children, because the separator is exported as an entry of its own.
  ASSERT_EQ(exported.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Open ✓", "standard"}, {"Open (other)", "standard"}, {"Disabled", "standard"},
      {"", "separator"},      {"Quit", "standard"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(exported[i].label, expected[i].first);
    EXPECT_EQ(exported[i].type, expected[i].second);
    EXPECT_TRUE(exported[i].visible);
  }
  EXPECT_TRUE(exported[0].enabled);
  // Only the third entry was created disabled.
  EXPECT_FALSE(exported[2].enabled);

  // The icon is the PNG in the private folder; no title or tooltip is set.
  auto icon = call_self(item_path, "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconName"));
  ASSERT_TRUE(icon);
  // IconName holds a file path, which is compared next with the path the tray reports.
  const std::string icon_name = g_variant_get_string(property_value(icon).get(), nullptr);
  ASSERT_TRUE(tray.value()->icon_path());
  EXPECT_EQ(icon_name, *tray.value()->icon_path());
  GUniquePtr<GError> error;
  // Loads the file back to check that it is a real 32×32 image with alpha.
  auto written = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(icon_name.c_str(), out_ptr(error)));
  ASSERT_NE(written.get(), nullptr) << error->message;
  EXPECT_EQ(gdk_pixbuf_get_width(written.get()), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(written.get()), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(written.get()));
  // Neither a label beside the icon nor the tooltip reaches the panel.
  auto all = call_self(item_path, "org.freedesktop.DBus.Properties", "GetAll",
                       g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  ASSERT_TRUE(all);
  GUniquePtr<gchar> printed(g_variant_print(all.get(), FALSE));
  // The tooltip text must appear nowhere among the exported properties.
  EXPECT_EQ(std::string(printed.get()).find("not shown"), std::string::npos) << printed.get();
  auto label = call_self(item_path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.kde.StatusNotifierItem", "XAyatanaLabel"));
  // XAyatanaLabel may be absent; when it is present it must be empty.
  if (label) {
    EXPECT_STREQ(g_variant_get_string(property_value(label).get(), nullptr), "");
  }
  auto status = call_self(item_path, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Status"));
  ASSERT_TRUE(status);
  EXPECT_STREQ(g_variant_get_string(property_value(status).get(), nullptr), "Active");

  // Clicks: each item reports its own id, byte for byte.
  for (int index : {1, 0, 4}) {
    // Sends "clicked" to the ids read from the layout in the order 1, 0, 4, so the handler should
    // see "Open", "open", "quit" in that order.
    auto done = call_self(item_path + "/Menu", "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", exported[static_cast<size_t>(index)].id, "clicked",
                                        g_variant_new_int32(0), 0u));
    // A returned reply means the indicator received the event; the handler may run later, which is
    // why the wait below exists.
    EXPECT_TRUE(done);
  }
  // Spins the loop without blocking, for up to five seconds, until three activations have arrived.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (activated.size() < 3 && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(activated, (std::vector<std::string>{"Open", "open", "quit"}));
  EXPECT_EQ(seen_app, app_under_test);
}

// A second tray with no icon: icon_path stays empty and its menu appears under the path built from
// its own id, "second-tray" becoming second_tray.
TEST(TrayLayer, EachTrayIconIsExportedUnderItsOwnId) {
  auto item = new_menu_item("x", "X", true);
  ASSERT_TRUE(item.ok());
  auto menu = new_menu({item.value()});
  ASSERT_TRUE(menu.ok());
  auto tray = TrayIconBuilder("second-tray").menu(menu.value()).build(*app_under_test);
  ASSERT_TRUE(tray.ok()) << tray.error();
  EXPECT_FALSE(tray.value()->icon_path());
  auto layout = wait_for_layout("/org/ayatana/NotificationItem/second_tray/Menu");
  ASSERT_TRUE(layout);
  auto exported = children_of(layout.get());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].label, "X");
}

TEST(TrayLayer, BadInputIsAnErrorNotACrash) {
  // Two bytes that are not valid UTF-8.
  auto bad_text = new_menu_item("id", std::string_view("\xff\xfe", 2), true);
  ASSERT_FALSE(bad_text.ok());
  EXPECT_NE(bad_text.error().find("UTF-8"), std::string::npos);

  // A modifier with no key.
  auto bad_accelerator = new_menu_item("id", "Text", true, "<Control>");
  ASSERT_FALSE(bad_accelerator.ok());
  EXPECT_NE(bad_accelerator.error().find("accelerator"), std::string::npos);

  auto item = new_menu_item("id", "Text", true);
  ASSERT_TRUE(item.ok());
  // The same item listed twice in one menu is refused.
  auto twice = new_menu({item.value(), item.value()});
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.error().find("listed twice"), std::string::npos);
  auto first = new_menu({item.value()});
  ASSERT_TRUE(first.ok());
  // The item was taken by first, so it cannot join another menu.
  auto again = new_menu({item.value()});
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.error().find("already belongs to a menu"), std::string::npos);

  auto no_id = TrayIconBuilder("").build(*app_under_test);
  ASSERT_FALSE(no_id.ok());
  EXPECT_NE(no_id.error().find("id is empty"), std::string::npos);

  // A 0×0 image with no pixels.
  auto empty_image = TrayIconBuilder("bad-image").icon(*RgbaImage::owned({}, 0, 0)).build(*app_under_test);
  ASSERT_FALSE(empty_image.ok());
  EXPECT_NE(empty_image.error().find("empty"), std::string::npos);
}

}  // namespace
}  // namespace shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GTK must be initialised before any test; without a display, main returns 1 and no test runs.
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  // One application serves every test through app_under_test and lives until main returns, so
  // trays built by earlier tests stay alive.
  auto app = shell::build_app(shell::new_app_builder(), shell::AppContext{});
  if (!app) {
    fprintf(stderr, "%s\n", app.error().c_str());
    return 1;
  }
  shell::app_under_test = app.value().get();
  return RUN_ALL_TESTS();
}
