// "plugin:menu|...": menus that pages build from items and pop up on their
// window. Menus and items are resources (see menu_resources.h); the page
// holds them by number. Activating an item emits the page event
// "menu-event" with {"id": <the item's id>}, also when the menu is a tray's.
//
// Arguments:
//   new {kind, options?: {id?, text?, enabled?, checked?, accelerator?,
//        icon? (image rid), item? ("Separator"), items? (rids)}} -> [rid, id]
//   append / prepend {rid, items: rid or [rid...]}; insert {rid, items, position}
//   remove {rid, item}; remove_at {rid, position} -> [rid, kind] or null
//   items {rid} -> [[rid, kind]...]; get {rid, id} -> [rid, kind] or null
//   text / set_text, is_enabled / set_enabled, is_checked / set_checked,
//   set_accelerator {rid, accelerator: text or null}, set_icon {rid, icon: rid or null}
//   popup {rid, window? (label, the caller's by default), at?: {x, y}}
#include <gtk/gtk.h>

#include "shell/app/webview.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/menu_resources.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

using NodePtr = std::shared_ptr<MenuNode>;

// Reads the required number under `key` and fetches that MenuNode. A null lookup is reported with
// the number.
Result<NodePtr> node_at(const CommandInvocation& call, const ResourceTable& resources, std::string_view key) {
  Result<std::uint32_t> rid = required_uint(call, key);
  if (!rid) return Error{rid.error()};
  NodePtr node = resources.get<MenuNode>(rid.value());
  if (!node) return Error{"no menu or menu item with id " + std::to_string(rid.value())};
  return node;
}

// The items named by `key` (a rid or a list of rids), as menu nodes.
Result<std::vector<NodePtr>> item_list(const CommandInvocation& call, const ResourceTable& resources,
                                       const Json* value, std::string_view key) {
  std::vector<NodePtr> items;
  // A missing value is an empty list, so "new" without "items" makes an empty menu.
  if (!value) return items;
  // A single rid is wrapped into a one-element list, so 5 and [5] name the same item.
  Json list = value->is_array() ? *value : Json::array({*value});
  for (const Json& entry : list) {
    Result<std::uint32_t> rid = resource_id(call, key, entry);
    if (!rid) return Error{rid.error()};
    NodePtr item = resources.get<MenuNode>(rid.value());
    if (!item) return Error{"no menu item with id " + std::to_string(rid.value())};
    items.push_back(std::move(item));
  }
  return items;
}

// All of `items` or none: a refused item takes the ones before it out again.
Status insert_all(MenuNode& menu, const std::vector<NodePtr>& items, std::size_t position) {
  // Item i goes to position + i, so the items keep their given order. If item i is refused, the
  // ones already placed sit at position to position + i − 1. Removing at position i times takes
  // them all out: with position 2 and the third item refused, remove_at(2) runs twice.
  for (std::size_t i = 0; i < items.size(); ++i) {
    Status added = menu.insert(items[i], position + i);
    if (!added) {
      for (std::size_t j = 0; j < i; ++j) menu.remove_at(position);
      return added;
    }
  }
  return ok_status();
}

// Items are answered as [rid, kind name], and a missing node as JSON null.
Json item_answer(const NodePtr& node) {
  if (!node) return nullptr;
  return Json::array({node->rid(), menu_kind_name(node->kind())});
}

void answer_status(CommandInvocation& call, const Status& status) {
  if (!status) return answer_error(call, status.error());
  answer_json(call, nullptr);
}

// A command on the node named by "rid": finds it, then runs `act` with it.
template <typename F>
ModuleCommand on_node(const ResourceTable& resources, F act) {
  // The table is captured by reference, so it must outlive the command map; `act` is copied into
  // the command.
  return [&resources, act](CommandInvocation& call) {
    Result<NodePtr> node = node_at(call, resources, "rid");
    if (!node) return answer_error(call, node.error());
    act(call, *node.value());
  };
}

template <typename T>
void answer_result(CommandInvocation& call, const Result<T>& result) {
  if (!result) return answer_error(call, result.error());
  answer_json(call, result.value());
}

// Handles "new". Every argument is read and checked before MenuNode::make runs, so a refused
// argument creates no widget and no resource. "kind" defaults to "Menu".
void make_menu_node(CommandInvocation& call, App& app, ResourceTable& resources, std::uint64_t& counter) {
  Result<std::optional<std::string>> kind_name = optional_string(call, "kind");
  if (!kind_name) return answer_error(call, kind_name.error());
  std::optional<MenuKind> kind = menu_kind_from_name(kind_name.value().value_or("Menu"));
  if (!kind)
    return answer_error(call, argument_error(call.command, "kind",
                                             "expected \"Menu\", \"MenuItem\", \"Check\", \"Icon\", \"Predefined\" "
                                             "or \"Submenu\""));
  Result<const Json*> options = optional_object(call, "options");
  if (!options) return answer_error(call, options.error());
  // o may be null when "options" is absent; it is handed on to the *_in readers and member_in as
  // is.
  const Json* o = options.value();

  MenuItemOptions item;
  auto text_of = [&](std::string_view key) { return optional_string_in(call, o, key); };
  Result<std::optional<std::string>> id = text_of("id");
  Result<std::optional<std::string>> text = text_of("text");
  Result<std::optional<std::string>> accelerator = text_of("accelerator");
  Result<std::optional<std::string>> predefined = text_of("item");
  Result<std::optional<bool>> enabled = optional_bool_in(call, o, "enabled");
  Result<std::optional<bool>> checked = optional_bool_in(call, o, "checked");
  // The four text options are checked in this order, and the first error is the one answered.
  for (const auto* r : {&id, &text, &accelerator, &predefined})
    if (!*r) return answer_error(call, r->error());
  if (!enabled) return answer_error(call, enabled.error());
  if (!checked) return answer_error(call, checked.error());
  // Without an "id", ids are generated as "menu-1", "menu-2" and so on from the counter shared by
  // this map's "new" command. The counter moves on here even if a later check refuses the call, so
  // generated numbers can skip.
  item.id = id.value() ? *id.value() : "menu-" + std::to_string(++counter);
  item.text = text.value().value_or("");
  item.accelerator = accelerator.value();
  item.predefined = predefined.value().value_or("");
  item.enabled = enabled.value().value_or(true);
  item.checked = checked.value().value_or(false);
  // Only the presence of "item" is checked here; MenuNode::make then refuses any predefined kind
  // other than "Separator".
  if (kind == MenuKind::predefined && item.predefined.empty())
    return answer_error(call, argument_error(call.command, "item", "a Predefined item needs its kind, e.g. \"Separator\""));
  if (const Json* icon = member_in(o, "icon")) {
    Result<std::uint32_t> rid = resource_id(call, "icon", *icon);
    if (!rid) return answer_error(call, rid.error());
    item.icon = resources.get<Image>(rid.value());
    // The icon must already be held as an image resource, as "plugin:image" makes them.
    if (!item.icon) return answer_error(call, "no image with id " + std::to_string(rid.value()));
  }
  // Children are resolved before the node exists, so a bad item rid leaves nothing behind.
  Result<std::vector<NodePtr>> children = item_list(call, resources, member_in(o, "items"), "items");
  if (!children) return answer_error(call, children.error());

  Result<NodePtr> node = MenuNode::make(app, *kind, std::move(item));
  if (!node) return answer_error(call, node.error());
  // If a child is refused, insert_all has already detached the others, and the new node is dropped
  // without a resource number.
  if (Status added = insert_all(*node.value(), children.value(), 0); !added) return answer_error(call, added.error());
  std::uint32_t rid = resources.add(node.value());
  // The node learns its own rid only after add, which chooses it; item_answer reads it back
  // through rid().
  node.value()->set_rid(rid);
  answer_json(call, Json::array({rid, node.value()->id()}));
}

// Serves append (at_end), prepend (neither flag) and insert (at_position, with the position read
// from the arguments). Unlike "new", "items" is required here.
void add_items(CommandInvocation& call, const ResourceTable& resources, bool at_end, bool at_position) {
  Result<NodePtr> menu = node_at(call, resources, "rid");
  if (!menu) return answer_error(call, menu.error());
  Result<const Json*> value = optional_member(call, "items");
  if (!value) return answer_error(call, value.error());
  if (!value.value()) return answer_error(call, argument_error(call.command, "items", "missing required key"));
  Result<std::vector<NodePtr>> items = item_list(call, resources, value.value(), "items");
  if (!items) return answer_error(call, items.error());
  // Append targets the current child count, so the items land after the last child; prepend uses
  // 0.
  std::size_t position = at_end ? menu.value()->children().size() : 0;
  if (at_position) {
    Result<std::uint32_t> at = required_uint(call, "position");
    if (!at) return answer_error(call, at.error());
    // A position past the end is refused by MenuNode::insert, not here.
    position = at.value();
  }
  answer_status(call, insert_all(*menu.value(), items.value(), position));
}

void popup(CommandInvocation& call, App& app, const ResourceTable& resources) {
  Result<NodePtr> menu = node_at(call, resources, "rid");
  if (!menu) return answer_error(call, menu.error());
  // Only nodes with a GtkMenu, that is a Menu or a Submenu, pop up; plain items have none.
  if (!menu.value()->gtk_menu()) return answer_error(call, "only a Menu or a Submenu pops up");
  Result<std::optional<std::string>> label = optional_string(call, "window");
  if (!label) return answer_error(call, label.error());
  std::string name = label.value().value_or(call.webview.window_label);
  Window* window = get_window(app, name);
  if (!window) return answer_error(call, "no window \"" + name + "\"");
  // A window not yet realized has no GdkWindow. Both that case and a hidden window are refused,
  // since the menu needs a surface to anchor to.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_gtk(*window)));
  if (!surface || !gtk_widget_get_visible(GTK_WIDGET(window_gtk(*window))))
    return answer_error(call, "the window \"" + name + "\" is not shown");
  Result<const Json*> at = optional_member(call, "at");
  if (!at) return answer_error(call, at.error());
  // A 1×1 rectangle at the window's origin. Its x and y are replaced by "at" or by the pointer
  // below.
  GdkRectangle rect{0, 0, 1, 1};
  if (const Json* p = at.value()) {
    if (!p->is_object() || !p->contains("x") || !p->contains("y") || !(*p)["x"].is_number() ||
        !(*p)["y"].is_number())
      return answer_error(call, argument_error(call.command, "at", "expected {x, y} in the window's coordinates"));
    // Coordinates are truncated toward zero: 10.7 becomes 10, and -0.5 becomes 0.
    rect.x = static_cast<int>((*p)["x"].get<double>());
    rect.y = static_cast<int>((*p)["y"].get<double>());
  }
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
  // Without "at", the menu opens where the pointer is over the window; with no pointer device it
  // stays at 0, 0.
  if (!at.value() && pointer) gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
  // Makes the menu and every nested submenu visible before it pops up.
  menu.value()->show_all();
  // The call comes from a script, not from a click: a stand-in press on the
  // window tells GTK which seat to grab for the menu.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // The extra reference becomes the event's own and is released again by gdk_event_free.
  trigger->button.window = GDK_WINDOW(g_object_ref(surface));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = 1;
  if (pointer) gdk_event_set_device(trigger, pointer);
  // The menu's top-left corner is placed at the rectangle's top-left corner.
  gtk_menu_popup_at_rect(menu.value()->gtk_menu(), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger);
  gdk_event_free(trigger);
  answer_json(call, nullptr);
}

}  // namespace

CommandMap menu_commands(App& app, ResourceTable& resources) {
  CommandMap c;
  // Held through a shared_ptr so every copy of the "new" command counts from one shared number.
  auto counter = std::make_shared<std::uint64_t>(0);
  c["new"] = [&app, &resources, counter](CommandInvocation& call) { make_menu_node(call, app, resources, *counter); };
  c["append"] = [&resources](CommandInvocation& call) { add_items(call, resources, true, false); };
  c["prepend"] = [&resources](CommandInvocation& call) { add_items(call, resources, false, false); };
  c["insert"] = [&resources](CommandInvocation& call) { add_items(call, resources, false, true); };
  // Only a direct child can be removed; an item inside a nested submenu is answered as not in this
  // menu.
  c["remove"] = on_node(resources, [&resources](CommandInvocation& call, MenuNode& menu) {
    Result<NodePtr> item = node_at(call, resources, "item");
    if (!item) return answer_error(call, item.error());
    if (!menu.remove(*item.value())) return answer_error(call, "the item is not in this menu");
    answer_json(call, nullptr);
  });
  c["remove_at"] = on_node(resources, [](CommandInvocation& call, MenuNode& menu) {
    Result<std::uint32_t> position = required_uint(call, "position");
    if (!position) return answer_error(call, position.error());
    // A position past the last child answers null instead of an error.
    answer_json(call, item_answer(menu.remove_at(position.value())));
  });
  c["items"] = on_node(resources, [](CommandInvocation& call, MenuNode& menu) {
    Json list = Json::array();
    for (const NodePtr& child : menu.children()) list.push_back(item_answer(child));
    answer_json(call, list);
  });
  // Searches depth-first through submenus and answers the first child with that id, or null. The
  // node's own id is not matched.
  c["get"] = on_node(resources, [](CommandInvocation& call, MenuNode& menu) {
    Result<std::string> id = required_string(call, "id");
    if (!id) return answer_error(call, id.error());
    answer_json(call, item_answer(menu.find(id.value())));
  });
  c["text"] = on_node(resources, [](CommandInvocation& call, MenuNode& node) { answer_result(call, node.text()); });
  c["set_text"] = on_node(resources, [](CommandInvocation& call, MenuNode& node) {
    Result<std::optional<std::string>> text = optional_string(call, "text");
    if (!text) return answer_error(call, text.error());
    answer_status(call, node.set_text(text.value().value_or("")));
  });
  // The flags: "is_<name>" reads one, "set_<name>" {<name>} writes it.
  struct Flag {
    // The flag's name doubles as the argument key: "set_enabled" reads {"enabled": true}.
    const char* name;
    Result<bool> (MenuNode::*get)() const;
    Status (MenuNode::*set)(bool);
  };
  for (Flag flag : {Flag{"enabled", &MenuNode::enabled, &MenuNode::set_enabled},
                    Flag{"checked", &MenuNode::checked, &MenuNode::set_checked}}) {
    // flag is captured by value, so each command keeps its own member pointers after the loop
    // ends.
    c[std::string("is_") + flag.name] = on_node(resources, [flag](CommandInvocation& call, MenuNode& node) {
      answer_result(call, (node.*flag.get)());
    });
    c[std::string("set_") + flag.name] = on_node(resources, [flag](CommandInvocation& call, MenuNode& node) {
      Result<bool> on = required_bool(call, flag.name);
      if (!on) return answer_error(call, on.error());
      answer_status(call, (node.*flag.set)(on.value()));
    });
  }
  c["set_accelerator"] = on_node(resources, [](CommandInvocation& call, MenuNode& node) {
    Result<std::optional<std::string>> accelerator = optional_string(call, "accelerator");
    if (!accelerator) return answer_error(call, accelerator.error());
    const std::optional<std::string>& a = accelerator.value();
    // With no "accelerator" given, the shown shortcut is cleared.
    answer_status(call, node.set_accelerator(a ? std::optional<std::string_view>(*a) : std::nullopt));
  });
  c["set_icon"] = on_node(resources, [&resources](CommandInvocation& call, MenuNode& node) {
    Result<const Json*> icon = optional_member(call, "icon");
    if (!icon) return answer_error(call, icon.error());
    std::shared_ptr<Image> image;
    // Without "icon", the image stays empty and set_icon clears the item's icon.
    if (icon.value()) {
      Result<std::uint32_t> rid = resource_id(call, "icon", *icon.value());
      if (!rid) return answer_error(call, rid.error());
      image = resources.get<Image>(rid.value());
      if (!image) return answer_error(call, "no image with id " + std::to_string(rid.value()));
    }
    answer_status(call, node.set_icon(std::move(image)));
  });
  c["popup"] = [&app, &resources](CommandInvocation& call) { popup(call, app, resources); };

  // What this desktop has no place for.
  auto unsupported = [&c](const char* name, const char* why) {
    // Each of these answers not_supported with its reason. The reason is a string literal, so
    // capturing the pointer keeps it valid.
    c[name] = [why](CommandInvocation& call) { answer_error(call, not_supported(call.command, why)); };
  };
  unsupported("create_default", "GTK applications have no default application menu");
  unsupported("set_as_app_menu", "GTK 3 windows on this desktop have no application-wide menu bar");
  unsupported("set_as_window_menu",
              "the shell's windows hold only their web view, whose size the configuration fixes; a menu bar "
              "would change that layout");
  unsupported("set_as_help_menu_for_nsapp", "the Help menu of the application menu bar exists on macOS only");
  unsupported("set_as_windows_menu_for_nsapp", "the Window menu of the application menu bar exists on macOS only");
  return c;
}

}  // namespace shell
