/*
 * Builds the GTK 3 widgets behind each MenuNode and keeps them in step with the node tree.
 * MenuNode::make validates text, id and accelerator. It then creates a GtkMenu for menus and
 * submenus and a menu item for the other kinds, finds the item's label, and connects "activate" so
 * that activation emits "menu-event" with the node's id. insert, remove_at and the destructor
 * change children_, parent_ and the GTK containers together, so a node sits in at most one menu at
 * a time. Getters and setters go through check_item, which refuses what a kind lacks.
 */
#include "shell/modules/core/menu_resources.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shell/app/app.h"
#include "shell/modules/core/menu_accelerator.h"

namespace shell {
namespace {

// The names pages use for each kind. The same table serves lookups in both directions, and
// menu_kind_name gives an empty view for a kind not listed.
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKindNames = {{
    {MenuKind::menu, "Menu"},
    {MenuKind::item, "MenuItem"},
    {MenuKind::check, "Check"},
    {MenuKind::icon, "Icon"},
    {MenuKind::predefined, "Predefined"},
    {MenuKind::submenu, "Submenu"},
}};

// Menus show their icons at this height.
constexpr int kIconSize = 16;

Status valid_text(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return Error{"menu text is not valid UTF-8"};
  return ok_status();
}

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers{};
};

// Converts to GTK notation first, then lets GTK parse it. gtk_accelerator_parse sets the key to 0
// for text it cannot read, and that is refused here.
Result<Accelerator> parse_accelerator(std::string_view text) {
  Result<std::string> notation = gtk_accelerator_notation(text);
  if (!notation) return Error{notation.error()};
  Accelerator out;
  gtk_accelerator_parse(notation.value().c_str(), &out.key, &out.modifiers);
  if (out.key == 0) return Error{"menu item accelerator is not valid: \"" + std::string(text) + "\""};
  return out;
}

// g_bytes_new copies the pixels, and the pixbuf keeps its own reference to the bytes, so the
// GBytes can be dropped on return. Images taller than kIconSize are scaled to 16 pixels high,
// keeping the aspect: 48×32 becomes 24×16, while 1×100 would give width 0 and is held at 1.
// Shorter images are not enlarged.
GObjectPtr<GdkPixbuf> icon_pixbuf(const Image& image) {
  GUniquePtr<GBytes> bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
      static_cast<int>(image.width * 4)));
  if (image.height > kIconSize) {
    int width = std::max(1, static_cast<int>(image.width * kIconSize / image.height));
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(pixbuf.get(), width, kIconSize, GDK_INTERP_BILINEAR));
  }
  return pixbuf;
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  for (auto [k, name] : kKindNames)
    if (k == kind) return name;
  return {};
}

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (auto [kind, n] : kKindNames)
    if (n == name) return kind;
  return std::nullopt;
}

Result<std::shared_ptr<MenuNode>> MenuNode::make(App& app, MenuKind kind, MenuItemOptions options) {
  // Checked first because every widget created below needs an open display.
  if (!gdk_display_get_default()) return Error{"the windowing toolkit has no display (not initialised)"};
  if (auto ok = valid_text(options.text); !ok) return Error{ok.error()};
  if (auto ok = valid_text(options.id); !ok) return Error{"menu id is not valid UTF-8"};
  std::optional<Accelerator> accelerator;
  if (options.accelerator) {
    Result<Accelerator> parsed = parse_accelerator(*options.accelerator);
    if (!parsed) return Error{parsed.error()};
    accelerator = parsed.value();
  }
  auto node = std::make_shared<MenuNode>(Private{}, app, kind, std::move(options.id));
  const char* text = options.text.c_str();
  switch (kind) {
    // A Menu is only a GtkMenu, with no item, label or activate handler; that is why check_item
    // refuses it.
    case MenuKind::menu:
      node->menu_ = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new());
      return node;
    case MenuKind::predefined:
      // Other predefined items (copy, quit, about, ...) act on the desktop
      // in ways a plain GTK menu has no standard action for.
      if (options.predefined != "Separator")
        return Error{"the predefined menu item \"" + options.predefined +
                     "\" is not supported on this platform; only \"Separator\" is"};
      // A separator gets no label and, further down, no activate handler.
      node->item_ = GObjectPtr<GtkWidget>::ref_sink(gtk_separator_menu_item_new());
      break;
    case MenuKind::item:
    case MenuKind::submenu:
      // Submenus share the labelled item; their GtkMenu is attached further down.
      node->item_ = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_item_new_with_label(text));
      break;
    case MenuKind::check:
      node->item_ = GObjectPtr<GtkWidget>::ref_sink(gtk_check_menu_item_new_with_label(text));
      // The mark is set before the handler is connected below, so the initial state emits no
      // menu-event.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(node->item_.get()), options.checked);
      break;
    case MenuKind::icon: {
      // A box of image and label: GTK 3 has no non-deprecated image item.
      node->item_ = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_item_new());
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      node->image_ = gtk_image_new();
      GtkWidget* label = gtk_accel_label_new(text);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), node->item_.get());
      gtk_box_pack_start(GTK_BOX(box), node->image_, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(node->item_.get()), box);
      // image_ is already set here, so set_icon can load the picture.
      if (options.icon) (void)node->set_icon(options.icon);
      break;
    }
  }
  // For labelled items the child GTK creates is a GtkAccelLabel; a separator has none, leaving
  // label_ null. For Icon items the child is the box, whose last child is the label.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->item_.get()));
  if (kind == MenuKind::icon) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
    node->label_ = GTK_WIDGET(g_list_last(parts)->data);
    g_list_free(parts);
  } else if (child && GTK_IS_LABEL(child)) {
    node->label_ = child;
  }
  gtk_widget_set_sensitive(node->item_.get(), options.enabled);
  // This only shows the shortcut beside the label; nothing here binds the keys to activation.
  if (accelerator && node->label_ && GTK_IS_ACCEL_LABEL(node->label_))
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(node->label_), accelerator->key, accelerator->modifiers);
  if (kind == MenuKind::submenu) {
    node->menu_ = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(node->item_.get()), node->menu_.get());
  } else if (kind != MenuKind::predefined) {
    // The handler gets the raw node pointer, and the destructor disconnects it. Submenu items get
    // no handler, so opening one emits no menu-event.
    node->handler_ = g_signal_connect(node->item_.get(), "activate", G_CALLBACK(&MenuNode::on_activate), node.get());
  }
  // Hidden items would be exported to panels as invisible.
  gtk_widget_show_all(node->item_.get());
  return node;
}

// Children may still be held through the resource table. They are detached from the GtkMenu and
// their parent_ is cleared, so they can be inserted into another menu later.
MenuNode::~MenuNode() {
  if (handler_) g_signal_handler_disconnect(item_.get(), handler_);
  for (const auto& child : children_) {
    gtk_container_remove(GTK_CONTAINER(menu_.get()), child->item_.get());
    child->parent_ = nullptr;
  }
  // A GtkMenu lives in a popup window of its own: only destroying it frees it.
  if (menu_) {
    // The submenu is unlinked from its item before the GtkMenu is destroyed.
    if (item_) gtk_menu_item_set_submenu(GTK_MENU_ITEM(item_.get()), nullptr);
    gtk_widget_destroy(menu_.get());
  }
  if (item_) gtk_widget_destroy(item_.get());
}

// Emits "menu-event" with {"id": id} through the app; the node's resource number is not sent.
void MenuNode::on_activate(GtkMenuItem*, gpointer data) {
  auto* node = static_cast<MenuNode*>(data);
  emit_event(*node->app_, kMenuEvent, nlohmann::ordered_json{{"id", node->id_}});
}

// All checks run before any change, so a refused insert leaves both menu and item as they were.
// Only nodes with a GtkMenu hold items, Menus cannot be nested, and an item has one parent at a
// time.
Status MenuNode::insert(std::shared_ptr<MenuNode> item, std::size_t position) {
  if (!holds_items()) return Error{"a " + std::string(menu_kind_name(kind_)) + " holds no items"};
  if (!item) return Error{"no menu item"};
  if (item->kind_ == MenuKind::menu) return Error{"a menu cannot be an item of another menu; use a submenu"};
  // Walks up from this node: putting submenu A into its own child B finds A among B's ancestors
  // and is refused.
  for (const MenuNode* up = this; up; up = up->parent_)
    if (up == item.get()) return Error{"a submenu cannot be put inside itself"};
  if (item->parent_) return Error{"the menu item \"" + item->id_ + "\" is already in a menu; remove it first"};
  // A position equal to the child count appends; one more is refused.
  if (position > children_.size())
    return Error{"position " + std::to_string(position) + " is past the end of the menu (" +
                 std::to_string(children_.size()) + " items)"};
  gtk_menu_shell_insert(shell(), item->item_.get(), static_cast<gint>(position));
  // parent_ is a plain pointer, cleared again by remove_at and by the parent's destructor.
  item->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
  return ok_status();
}

// Answers the removed node, which stays alive while anything holds it; answers null for a position
// at or past the end.
std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  if (position >= children_.size()) return nullptr;
  std::shared_ptr<MenuNode> item = children_[position];
  gtk_container_remove(GTK_CONTAINER(menu_.get()), item->item_.get());
  item->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  return item;
}

// Matches by identity, not by id, and only among direct children.
bool MenuNode::remove(const MenuNode& item) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &item) return remove_at(i) != nullptr;
  return false;
}

// Depth-first in child order: a child's whole subtree is searched before its next sibling.
std::shared_ptr<MenuNode> MenuNode::find(std::string_view id) const {
  for (const auto& child : children_) {
    if (child->id_ == id) return child;
    if (auto below = child->find(id)) return below;
  }
  return nullptr;
}

Status MenuNode::check_item(std::string_view what) const {
  // Menus have no item and fail every check; Predefined separators support only "enabled".
  if (!item_ || (kind_ == MenuKind::predefined && what != "enabled"))
    return Error{"a " + std::string(menu_kind_name(kind_)) + " has no " + std::string(what)};
  return ok_status();
}

Result<std::string> MenuNode::text() const {
  if (auto ok = check_item("text"); !ok) return Error{ok.error()};
  return std::string(label_ ? gtk_label_get_text(GTK_LABEL(label_)) : "");
}

Status MenuNode::set_text(std::string_view text) {
  if (auto ok = check_item("text"); !ok) return ok;
  // Text is validated as UTF-8 before it reaches GTK.
  if (auto ok = valid_text(text); !ok) return ok;
  gtk_label_set_text(GTK_LABEL(label_), std::string(text).c_str());
  return ok_status();
}

Result<bool> MenuNode::enabled() const {
  // Only a Menu fails check_item("enabled"), hence the fixed message.
  if (auto ok = check_item("enabled"); !ok) return Error{"a Menu is neither enabled nor disabled"};
  return gtk_widget_get_sensitive(item_.get()) != FALSE;
}

Status MenuNode::set_enabled(bool on) {
  if (auto ok = check_item("enabled"); !ok) return Error{"a Menu is neither enabled nor disabled"};
  gtk_widget_set_sensitive(item_.get(), on);
  return ok_status();
}

Result<bool> MenuNode::checked() const {
  if (kind_ != MenuKind::check) return Error{"only a Check item is checked or not"};
  return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item_.get())) != FALSE;
}

Status MenuNode::set_checked(bool on) {
  if (kind_ != MenuKind::check) return Error{"only a Check item is checked or not"};
  // GTK activates the item when its mark changes.
  g_signal_handler_block(item_.get(), handler_);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item_.get()), on);
  g_signal_handler_unblock(item_.get(), handler_);
  return ok_status();
}

Status MenuNode::set_accelerator(std::optional<std::string_view> accelerator) {
  if (auto ok = check_item("accelerator"); !ok) return ok;
  if (!label_ || !GTK_IS_ACCEL_LABEL(label_)) return Error{"this menu item shows no accelerator"};
  Accelerator parsed;
  if (accelerator) {
    Result<Accelerator> got = parse_accelerator(*accelerator);
    if (!got) return Error{got.error()};
    parsed = got.value();
  }
  // With no accelerator, key 0 and no modifiers clear the shown shortcut.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label_), parsed.key, parsed.modifiers);
  return ok_status();
}

Status MenuNode::set_icon(std::shared_ptr<Image> icon) {
  if (kind_ != MenuKind::icon) return Error{"only an Icon item has an icon"};
  // A null or empty image clears the icon instead of building a zero-sized pixbuf.
  if (!icon || icon->width == 0 || icon->height == 0) {
    gtk_image_clear(GTK_IMAGE(image_));
    return ok_status();
  }
  GObjectPtr<GdkPixbuf> pixbuf = icon_pixbuf(*icon);
  // The GtkImage takes its own reference, so the local pixbuf may be released on return.
  gtk_image_set_from_pixbuf(GTK_IMAGE(image_), pixbuf.get());
  return ok_status();
}

// Recurses into children so nested submenus are shown; item widgets were already shown when made.
void MenuNode::show_all() {
  if (menu_) gtk_widget_show_all(menu_.get());
  for (const auto& child : children_) child->show_all();
}

}  // namespace shell
