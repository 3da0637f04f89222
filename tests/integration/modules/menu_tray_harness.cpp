// Menus and tray icons made by a page in the real web view: the page edits
// them through "plugin:menu|..." and "plugin:tray|...", and the effects are
// checked from outside: a popped-up menu answers real key presses, and the
// tray's D-Bus menu is read and clicked with gdbus, as a panel would.
#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/asset_tables.h"
#include "lumivane/context.h"
#include "checks.h"
#include "page_driver.h"
#include "run_harness_app.h"
#include "run_tool.h"
#include "shell/app/app.h"
#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/base/log_line.h"
#include "shell/composition/new_app_builder.h"

namespace {

using harness::expect;
using harness::report;

// A page script body with `inv` (the invoke function) and `err` (a promise's
// outcome as text: "resolved" or its error) in scope.
std::string page(const std::string& body) {
  // Both helpers are prepended as plain source text, so every body passed here can call inv
  // directly and use err to turn a rejected call into its message string. That is how the expected
  // error texts below can be compared as JSON strings.
  return "const inv = shellBridge.core.invoke;"
         "const err = async p => { try { await p; return 'resolved'; } catch (e) { return String(e); } };" +
         body;
}

using harness::run_tool;

// The unique name of this process's session-bus connection, which serves the
// D-Bus menus being read.
std::string bus_name() {
  // g_bus_get_sync hands back the process-wide session connection, so its unique name addresses
  // this process and the menus it exports; when the bus cannot be reached the name is empty.
  auto bus = shell::GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  return bus ? g_dbus_connection_get_unique_name(bus.get()) : "";
}

// Calls one method on this process over the session bus through the gdbus tool and answers its
// printed reply, or nothing when gdbus fails. The tool runs through run_tool, so the main loop
// keeps serving the call while gdbus waits for the answer.
std::optional<std::string> gdbus(const std::string& path, const std::string& method,
                                 const std::vector<std::string>& args) {
  // "--" ends gdbus's own options, so every word after it is taken as a method argument; the 3 s
  // call timeout stays well under run_tool's 20 s limit.
  std::vector<std::string> argv = {"gdbus", "call", "--session", "--timeout", "3", "-d", bus_name(), "-o", path,
                                   "-m", method, "--"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_tool(argv);
}

// One top-level menu entry as GetLayout reports it; visible and enabled start true, so an entry
// whose properties omit them counts as shown and enabled.
struct Entry {
  int id = 0;
  std::string label;  // "<separator>" for a separator
  bool visible = true;
  bool enabled = true;
};

// The top level of a D-Bus menu, read with GetLayout.
std::optional<std::vector<Entry>> layout(const std::string& menu_path) {
  // GetLayout takes the parent id (0, the root), a recursion depth (1, so only the root's direct
  // children are asked for) and the names of the properties wanted.
  std::optional<std::string> out =
      gdbus(menu_path, "com.canonical.dbusmenu.GetLayout", {"0", "1", "['label','type','visible','enabled']"});
  if (!out) return std::nullopt;
  using shell::GUniquePtr;
  // gdbus prints the reply tuple in GVariant text form, which g_variant_parse reads back with its
  // type inferred; output that does not parse answers nothing.
  GUniquePtr<GVariant> reply(g_variant_parse(nullptr, out->c_str(), nullptr, nullptr, nullptr));
  if (!reply) return std::nullopt;
  std::vector<Entry> entries;
  // The reply is (revision, layout); child 1 is the layout tuple (id, properties, children) and
  // its child 2 is the array of children.
  GUniquePtr<GVariant> root(g_variant_get_child_value(reply.get(), 1));
  GUniquePtr<GVariant> children(g_variant_get_child_value(root.get(), 2));
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    GUniquePtr<GVariant> boxed(g_variant_get_child_value(children.get(), i));
    // Each child sits in a variant inside the av array and is unboxed here to its (id, properties,
    // children) tuple.
    GUniquePtr<GVariant> child(g_variant_get_variant(boxed.get()));
    Entry entry;
    GVariant* raw_props = nullptr;
    // @a{sv} hands over a new reference to the properties, adopted on the next line; nullptr skips
    // the grandchildren.
    g_variant_get(child.get(), "(i@a{sv}@av)", &entry.id, &raw_props, nullptr);
    GUniquePtr<GVariant> props(raw_props);
    const char* text = nullptr;
    // A separator type wins over any label; an entry with neither keeps an empty label.
    if (g_variant_lookup(props.get(), "type", "&s", &text) && std::string(text) == "separator")
      entry.label = "<separator>";
    else if (g_variant_lookup(props.get(), "label", "&s", &text))
      entry.label = text;
    gboolean flag = TRUE;
    if (g_variant_lookup(props.get(), "visible", "b", &flag)) entry.visible = flag;
    flag = TRUE;
    if (g_variant_lookup(props.get(), "enabled", "b", &flag)) entry.enabled = flag;
    entries.push_back(entry);
  }
  return entries;
}

// Joins the entries into the one line that layout_is compares against, marking hidden and disabled
// entries: Show, a disabled Check me and a separator read "Show; Check me (disabled);
// <separator>".
std::string describe(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries)
    out += (out.empty() ? "" : "; ") + e.label + (e.visible ? "" : " (hidden)") + (e.enabled ? "" : " (disabled)");
  return out;
}

// Turns text into a JSON string literal. A page body that returns JSON.stringify(...) answers a
// string, which run_script reports as JSON once more, so the expected list must be wrapped the
// same way before comparing.
std::string json_text(const std::string& text) { return nlohmann::json(text).dump(); }

// Waits until the page's menu-event list holds `count` events; answers it.
harness::ScriptResult events_after(WebKitWebView* view, int count) {
  // Polls in 10 ms steps at most 1000 times (about ten seconds), then answers the list whatever
  // its length, so a missing or extra event shows up as a mismatch in the caller's expect.
  return harness::run_script(view, "for (let i = 0; i < 1000 && ev.length < " + std::to_string(count) + "; i++)"
                                   "  await new Promise(r => setTimeout(r, 10));"
                                   "return JSON.stringify(ev);");
}

// The steps share page state: window.ev collects every menu-event payload and is read again by
// check_tray, window.img is reused as the tray icon, and window.m holds the rids built here, so
// the checks must run in this order.
void check_menus(WebKitWebView* view) {
  // The listener is never removed, so ev grows for the rest of the run and later counts include
  // earlier events.
  expect("listen for menu events",
         harness::run_script(view, "window.ev = [];"
                                   "await shellBridge.event.listen('menu-event', e => ev.push(e.payload)); return 1;"),
         "1");
  // new answers [rid, id] for every kind. The Icon item is appended after the Menu is built, so
  // the menu holds five items in the order listed; about lives only in the submenu and sep2 stays
  // unattached for the error check below. found[0] is compared by rid, and get answers null for an
  // unknown id.
  expect("a menu tree from the page",
         harness::run_script(view, page(
             "const n = (kind, options) => inv('plugin:menu|new', {kind, options});"
             "window.img = await inv('plugin:image|new', {rgba: Array(16 * 16 * 4).fill(200), width: 16, height: 16});"
             "const [open] = await n('MenuItem', {id: 'open', text: 'Open', accelerator: 'CmdOrCtrl+O'});"
             "const [mute] = await n('Check', {id: 'mute', text: 'Mute', checked: true});"
             "const [sep] = await n('Predefined', {item: 'Separator'});"
             "const [about] = await n('MenuItem', {id: 'about', text: 'About'});"
             "const [more] = await n('Submenu', {id: 'more', text: 'More', items: [about]});"
             "const [pic] = await n('Icon', {id: 'pic', text: 'Picture', icon: img});"
             "const [menu, id] = await n('Menu', {items: [open, mute, sep, more]});"
             "await inv('plugin:menu|append', {rid: menu, items: pic});"
             "const [sep2] = await n('Predefined', {item: 'Separator'});"
             "window.m = {open, mute, sep, about, more, pic, menu, sep2};"
             "const kinds = (await inv('plugin:menu|items', {rid: menu})).map(([, k]) => k);"
             "const found = await inv('plugin:menu|get', {rid: menu, id: 'about'});"
             "return [typeof id, kinds, found[0] === about, found[1], await inv('plugin:menu|get', {rid: menu, id: 'none'})];")),
         R"(["string",["MenuItem","Check","Predefined","Submenu","Icon"],true,"MenuItem",null])");
  // The accelerator and icon setters only have to succeed: a rejection would end the body with an
  // error and fail the comparison. The new text holds non-ASCII characters to show they come back
  // unchanged.
  expect("text, enabled and checked read back what was set",
         harness::run_script(view, page(
             "const q = (c, a) => inv('plugin:menu|' + c, a);"
             "const before = [await q('text', {rid: m.open}), await q('is_enabled', {rid: m.open}), await q('is_checked', {rid: m.mute})];"
             "await q('set_text', {rid: m.open, text: 'Öffnen…'});"
             "await q('set_enabled', {rid: m.open, enabled: false});"
             "await q('set_checked', {rid: m.mute, checked: false});"
             "await q('set_accelerator', {rid: m.open, accelerator: 'Alt+F4'});"
             "await q('set_icon', {rid: m.pic, icon: null});"
             "return [before, [await q('text', {rid: m.open}), await q('is_enabled', {rid: m.open}), await q('is_checked', {rid: m.mute})]];")),
         R"([["Open",true,true],["Öffnen…",false,false]])");
  // mute went from checked to unchecked above, yet the list is still empty: changes made by the
  // page itself do not produce menu events.
  expect("set_checked emits no menu event", harness::run_script(view, "return ev.length;"), "0");
  // Trace from [open, mute, sep, more, pic]: remove_at 0 takes open, insert at 2 gives [mute, sep,
  // open, more, pic], remove drops pic, and prepend puts it first, giving [pic, mute, sep, open,
  // more]. Position 9 is past the end and answers null. ids maps each rid back to its key in m.
  expect("insert, remove and remove_at reorder the items",
         harness::run_script(view, page(
             "const q = (c, a) => inv('plugin:menu|' + c, a);"
             "const ids = async () => (await q('items', {rid: m.menu})).map(([r]) => Object.keys(m).find(k => m[k] === r));"
             "const removed = await q('remove_at', {rid: m.menu, position: 0});"
             "await q('insert', {rid: m.menu, items: [m.open], position: 2});"
             "await q('remove', {rid: m.menu, item: m.pic});"
             "await q('prepend', {rid: m.menu, items: m.pic});"
             "return [removed[0] === m.open, await ids(), await q('remove_at', {rid: m.menu, position: 9})];")),
         R"([true,["pic","mute","sep","open","more"],null])");
  // open (already in the root menu) and about (already in more) cannot be added twice, and more
  // cannot go into itself. The last line appends [sep2, open] to more: open is refused, and more
  // still has its one item, so sep2 was not added either.
  expect("bad requests answer clear errors",
         harness::run_script(view, page(
             "const q = (c, a) => err(inv('plugin:menu|' + c, a));"
             "return [await q('append', {rid: m.menu, items: [m.open]}),"
             "  await q('append', {rid: m.more, items: [m.more]}),"
             "  await q('insert', {rid: m.menu, items: [m.about], position: 9}),"
             "  await q('set_checked', {rid: m.open, checked: true}),"
             "  await q('new', {kind: 'Predefined', options: {item: 'Copy'}}),"
             "  await q('new', {kind: 'Tree'}),"
             "  await q('set_accelerator', {rid: m.open, accelerator: 'Hyper+Q'}),"
             "  await q('text', {rid: 999999}),"
             "  await q('set_as_window_menu', {rid: m.menu}),"
             "  (await q('append', {rid: m.more, items: [m.sep2, m.open]})) && (await inv('plugin:menu|items', {rid: m.more})).length];")),
         R"(["the menu item \"open\" is already in a menu; remove it first",)"
         R"("a submenu cannot be put inside itself",)"
         R"("the menu item \"about\" is already in a menu; remove it first",)"
         R"("only a Check item is checked or not",)"
         R"("the predefined menu item \"Copy\" is not supported on this platform; only \"Separator\" is",)"
         R"("invalid argument `kind` of command `plugin:menu|new`: expected \"Menu\", \"MenuItem\", \"Check\", \"Icon\", \"Predefined\" or \"Submenu\"",)"
         R"("unknown modifier \"Hyper\" in accelerator \"Hyper+Q\"",)"
         R"("no menu or menu item with id 999999",)"
         R"("plugin:menu|set_as_window_menu is not supported on this platform: the shell's windows hold only their web view, whose size the configuration fixes; a menu bar would change that layout",)"
         R"(1])");  // a refused list adds none of its items

  // A popup grabs the keyboard: real key presses choose its first item.
  expect("popup on the window",
         harness::run_script(view, page(
             "const [item] = await inv('plugin:menu|new', {kind: 'MenuItem', options: {id: 'popped', text: 'Pop'}});"
             "const [menu] = await inv('plugin:menu|new', {kind: 'Menu', options: {items: [item]}});"
             "window.popMenu = menu;"
             "return await inv('plugin:menu|popup', {rid: menu, at: {x: 20, y: 20}});")),
         "null");
  // The presses are retried because the first ones may arrive before the popup holds the keyboard;
  // each round waits at most 25 × 10 ms for an event, and no more presses are sent once one has
  // arrived.
  bool chosen = false;
  for (int attempt = 0; attempt < 20 && !chosen; ++attempt) {
    run_tool({"xdotool", "key", "--clearmodifiers", "Down", "Return"});
    harness::ScriptResult got = harness::run_script(view, "for (let i = 0; i < 25 && ev.length < 1; i++)"
                                                          "  await new Promise(r => setTimeout(r, 10));"
                                                          "return ev.length;");
    // chosen itself is not reported; the next expect checks what the event carried.
    chosen = got.ok && got.text == "1";
  }
  // Exactly one event, carrying the popped item's id.
  expect("choosing the popped-up item emits menu-event", events_after(view, 1), json_text(R"([{"id":"popped"}])"));
  // A MenuItem rid is refused before anything is shown.
  expect("popup of an item is refused",
         harness::run_script(view, page("return await err(inv('plugin:menu|popup', {rid: m.open}));")),
         R"("only a Menu or a Submenu pops up")");
}

// Depends on check_menus having run: img becomes the icon, ev still holds the popped event so tray
// clicks add to it, and window.t keeps this tray's rids for the later steps.
void check_tray(WebKitWebView* view) {
  // tray|new answers [rid, id] like menu|new, and get_by_id finds the same rid.
  expect("a tray icon from the page",
         harness::run_script(view, page(
             "const n = (kind, options) => inv('plugin:menu|new', {kind, options});"
             "const [show] = await n('MenuItem', {id: 'tray-show', text: 'Show'});"
             "const [check] = await n('Check', {id: 'tray-check', text: 'Check me'});"
             "const [sep] = await n('Predefined', {item: 'Separator'});"
             "const [menu] = await n('Menu', {items: [show, check, sep]});"
             "window.t = {show, check, menu};"
             "const [rid, id] = await inv('plugin:tray|new', {options: {id: 'page-tray', icon: img, menu,"
             "  tooltip: 'Tip', title: 'Page tray', showMenuOnLeftClick: false}});"
             "t.rid = rid;"
             "return [id, await inv('plugin:tray|get_by_id', {id: 'page-tray'}) === rid];")),
         R"(["page-tray",true])");
  // The object path spells the id "page-tray" with "_" for "-", the spelling the duplicate-id
  // error further down refers to.
  const std::string item_path = "/org/ayatana/NotificationItem/page_tray";
  const std::string menu_path = item_path + "/Menu";
  std::optional<std::vector<Entry>> entries;
  // The bus may lag behind the page's calls, so the layout is read again for up to ten seconds
  // until it reads as wanted; entries keeps the last read for the failure message.
  auto layout_is = [&](const std::string& wanted) {
    return harness::iterate_until([&] { return (entries = layout(menu_path)) && describe(*entries) == wanted; }, 10);
  };
  report("the tray's menu is on the bus, visible", layout_is("Show; Check me; <separator>"),
         entries ? describe(*entries) : "no menu at " + menu_path);

  // A click needs the id of the first entry (Show); without a layout there is nothing to click.
  // The Event arguments are item id, event id, a data variant and a timestamp.
  if (entries && !entries->empty()) {
    gdbus(menu_path, "com.canonical.dbusmenu.Event", {std::to_string(entries->front().id), "clicked", "<int32 0>", "0"});
    expect("clicking a tray item emits menu-event", events_after(view, 2),
           json_text(R"([{"id":"popped"},{"id":"tray-show"}])"));
  }
  // The result is not checked here; the layout check that follows observes the effect on the bus.
  harness::run_script(view, page("await inv('plugin:menu|set_text', {rid: t.show, text: 'Show window'});"
                                 "await inv('plugin:menu|set_enabled', {rid: t.check, enabled: false}); return 1;"));
  report("text and enabled changes reach the bus", layout_is("Show window; Check me (disabled); <separator>"),
         entries ? describe(*entries) : "no menu");

  // Reads one StatusNotifierItem property as gdbus prints it, the value still wrapped in tuple and
  // variant text, so the checks only search it for a fragment; a failed call reads as "(failed)",
  // which none of them accepts.
  auto property = [&](const std::string& name) {
    return gdbus(item_path, "org.freedesktop.DBus.Properties.Get", {"org.kde.StatusNotifierItem", name})
        .value_or("(failed)");
  };
  // The icon reaches the bus as a file path; only the file name icon.png is checked.
  std::string first_icon = property("IconName");
  report("the icon is a file in a private folder", first_icon.find("/icon.png") != std::string::npos, first_icon);
  // Of these setters only set_icon and set_title are then observed on the bus; the others only
  // have to resolve.
  expect("set_icon, set_title, set_tooltip and the stored settings",
         harness::run_script(view, page(
             "const [img2] = [await inv('plugin:image|new', {rgba: Array(8 * 8 * 4).fill(9), width: 8, height: 8})];"
             "const q = (c, a) => inv('plugin:tray|' + c, Object.assign({rid: t.rid}, a));"
             "await q('set_icon', {icon: img2});"
             "await q('set_title', {title: 'Renamed'});"
             "await q('set_tooltip', {tooltip: 'Other tip'});"
             "await q('set_temp_dir_path', {path: '/tmp'});"
             "await q('set_icon_as_template', {asTemplate: true});"
             "await q('set_show_menu_on_left_click', {onLeft: true});"
             "return 1;")),
         "1");
  // The new icon must be a path different from the first one while still naming a file icon.png.
  std::string second_icon;
  bool changed = harness::iterate_until(
      [&] { return (second_icon = property("IconName")) != first_icon && second_icon.find("/icon.png") != std::string::npos; }, 10);
  report("set_icon shows a new icon file", changed, first_icon + " -> " + second_icon);
  std::string title;
  report("set_title reaches the bus",
         harness::iterate_until([&] { return (title = property("Title")).find("Renamed") != std::string::npos; }, 10), title);
  // Hiding keeps the item exported and turns its Status to Passive, checked next.
  harness::run_script(view, page("await inv('plugin:tray|set_visible', {rid: t.rid, visible: false}); return 1;"));
  std::string status;
  report("set_visible false makes the item passive",
         harness::iterate_until([&] { return (status = property("Status")).find("Passive") != std::string::npos; }, 10),
         status);

  // page_tray collides with the existing page-tray because both map to the same path; "a b" holds
  // a space; set_menu wants a Menu, not the Show item; 424242 and "nope" name no tray.
  expect("tray errors",
         harness::run_script(view, page(
             "const q = (c, a) => err(inv('plugin:tray|' + c, a));"
             "return [await q('new', {options: {id: 'page-tray'}}), await q('new', {options: {id: 'page_tray'}}),"
             "  await q('new', {options: {id: 'a b'}}),"
             "  await q('set_menu', {rid: t.rid, menu: t.show}), await q('set_title', {rid: 424242, title: 'x'}),"
             "  await q('remove_by_id', {id: 'nope'})];")),
         R"(["a tray icon with id \"page-tray\" already exists",)"
         R"("a tray icon with id \"page_tray\" (or one spelt with \"_\" for \"-\") already exists",)"
         R"("tray icon id \"a b\" may only hold letters, digits, \"-\" and \"_\"",)"
         R"("invalid argument `menu` of command `plugin:tray|set_menu`: expected a Menu",)"
         R"("no tray icon with id 424242",)"
         R"("no tray icon with id \"nope\""])");
  // set_menu answers null; the same menu path then serves the new one-item menu, checked next.
  expect("set_menu swaps the exported menu",
         harness::run_script(view, page(
             "const [other] = await inv('plugin:menu|new', {kind: 'MenuItem', options: {id: 'other', text: 'Other'}});"
             "const [menu] = await inv('plugin:menu|new', {kind: 'Menu', options: {items: [other]}});"
             "return await inv('plugin:tray|set_menu', {rid: t.rid, menu});")),
         "null");
  report("the new menu is on the bus", layout_is("Other"), entries ? describe(*entries) : "no menu");

  expect("remove_by_id", harness::run_script(view, page(
                             "await inv('plugin:tray|remove_by_id', {id: 'page-tray'});"
                             "return await inv('plugin:tray|get_by_id', {id: 'page-tray'});")),
         "null");
  // Gone means the menu path no longer answers GetLayout, or its reply no longer parses.
  bool gone = harness::iterate_until([&] { return !layout(menu_path); }, 10);
  report("a removed tray leaves the bus", gone, "the menu still answers at " + menu_path);
  // Introspecting the parent path lists its child nodes; the item counts as gone when the call
  // fails or page_tray is no longer among them.
  std::optional<std::string> tree = gdbus("/org/ayatana/NotificationItem", "org.freedesktop.DBus.Introspectable.Introspect", {});
  report("its item is no longer exported", !tree || tree->find("page_tray") == std::string::npos, tree.value_or(""));

  // Left for the end of the process, which must remove it and its icon file
  // (menu_tray_test.sh checks the folder).
  expect("a tray left open at exit",
         harness::run_script(view, page("const [rid, id] = await inv('plugin:tray|new', {options: {icon: img, menu: t.menu}});"
                                        "return id;")),
         R"("tray-1")");
}

// Both groups run against the main window's view in order; a page that fails to load is reported
// but the checks still run, and finish_checks closes the run.
shell::Status run(shell::App& app) {
  shell::Window* window = shell::get_window(app, "main");
  if (!window) return shell::Error{"no window \"main\""};
  WebKitWebView* view = shell::window_webview(*window);
  report("start page loads", harness::load_page(view, "app://localhost/index.html"), "did not load");
  check_menus(view);
  check_tray(view);
  harness::finish_checks(app);
  return shell::ok_status();
}

}  // namespace

// Only the setup hook is added to the shared builder; run_harness_app does not return.
int main() {
  shell::AppBuilder builder = shell::new_app_builder();
  shell::set_setup_hook(builder, run);
  harness::run_harness_app(std::move(builder), lumivane::generate_context(harness::make_asset_store()));
}
