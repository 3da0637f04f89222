// Menus and menu items that pages make and hold by number: a tree of GTK
// menu widgets shared by the menu module (which edits it and pops it up) and
// the tray module (which hands a menu to an indicator).
//
// A menu or submenu owns its children; a page's handle to a child keeps it
// alive too, so an item removed from a menu can be added again. An item sits
// in at most one menu at a time (a GTK widget has one parent). Activating an
// item emits the page event kMenuEvent with {"id": <item id>}; check items
// toggle themselves first. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/base/gobject_ptr.h"
#include "shell/base/result.h"
#include "shell/modules/core/image_resource.h"
#include "shell/modules/core/resource_table.h"

namespace shell {

class App;

inline constexpr std::string_view kMenuEvent = "menu-event";

enum class MenuKind { menu, item, check, icon, predefined, submenu };

// The page's names: "Menu", "MenuItem", "Check", "Icon", "Predefined", "Submenu".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);

struct MenuItemOptions {
  std::string id;  // the id reported on activation
  std::string text;
  bool enabled = true;
  bool checked = false;                  // check items
  std::optional<std::string> accelerator;  // as the page writes it
  std::shared_ptr<Image> icon;            // icon items
  std::string predefined;                 // predefined items: "Separator"
};

class MenuNode final : public Resource {
 public:
  // A menu, or an item of `kind`. Errors: no display, bad text or accelerator,
  // a predefined item other than a separator.
  static Result<std::shared_ptr<MenuNode>> make(App& app, MenuKind kind, MenuItemOptions options);

 private:
  // Only make() can name this key, so nodes are made through it alone.
  struct Private {
    explicit Private() = default;
  };

 public:
  MenuNode(Private, App& app, MenuKind kind, std::string id) : app_(&app), kind_(kind), id_(std::move(id)) {}
  ~MenuNode() override;
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  [[nodiscard]] MenuKind kind() const { return kind_; }
  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] std::uint32_t rid() const { return rid_; }
  void set_rid(std::uint32_t rid) { rid_ = rid; }
  // Menus and submenus hold items.
  [[nodiscard]] bool holds_items() const { return kind_ == MenuKind::menu || kind_ == MenuKind::submenu; }
  [[nodiscard]] GtkMenu* gtk_menu() const { return menu_ ? GTK_MENU(menu_.get()) : nullptr; }
  [[nodiscard]] const std::vector<std::shared_ptr<MenuNode>>& children() const { return children_; }

  // Puts `item` at `position` (0 to the child count). Fails when this node
  // holds no items, `item` is a menu, already sits in a menu, or would
  // contain this node.
  Status insert(std::shared_ptr<MenuNode> item, std::size_t position);
  // Takes the child at `position` out; nullptr when there is none.
  std::shared_ptr<MenuNode> remove_at(std::size_t position);
  // Takes `item` out; false when it is not a child of this node.
  bool remove(const MenuNode& item);
  // The first node with `id` below this one, depth first.
  std::shared_ptr<MenuNode> find(std::string_view id) const;

  Result<std::string> text() const;
  Status set_text(std::string_view text);
  Result<bool> enabled() const;
  Status set_enabled(bool on);
  Result<bool> checked() const;
  // Changes the mark without emitting kMenuEvent: only users activate items.
  Status set_checked(bool on);
  Status set_accelerator(std::optional<std::string_view> accelerator);
  Status set_icon(std::shared_ptr<Image> icon);

  // Shows every widget below the menu, so what a panel or popup sees is
  // visible.
  void show_all();

 private:
  static void on_activate(GtkMenuItem* item, gpointer node);
  Status check_item(std::string_view what) const;
  [[nodiscard]] GtkMenuShell* shell() const { return GTK_MENU_SHELL(menu_.get()); }

  App* app_;
  MenuKind kind_;
  std::string id_;
  std::uint32_t rid_ = 0;
  GObjectPtr<GtkWidget> item_;  // none for a menu
  GObjectPtr<GtkWidget> menu_;  // menus and submenus
  GtkWidget* label_ = nullptr;  // owned by the item
  GtkWidget* image_ = nullptr;  // icon items; owned by the item
  gulong handler_ = 0;
  MenuNode* parent_ = nullptr;
  std::vector<std::shared_ptr<MenuNode>> children_;
};

}  // namespace shell
