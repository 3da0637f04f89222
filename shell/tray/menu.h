// Native menus for the tray: items that report their id, separators, and a
// menu that holds them in order.
//
// Entries and menus are handles to GTK widgets; copies share the widget.
// An entry belongs to at most one menu. Everything here runs on the main
// thread, after the windowing toolkit has been set up.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/base/gobject_ptr.h"
#include "shell/base/result.h"

namespace shell {

class MenuEntry {
 public:
  [[nodiscard]] bool is_separator() const { return separator_; }
  // The id reported when the item is activated; empty for a separator.
  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] GtkWidget* widget() const { return widget_.get(); }

 private:
  friend Result<MenuEntry> new_menu_item(std::string_view, std::string_view, bool,
                                         std::optional<std::string_view>);
  friend Result<MenuEntry> new_separator();
  MenuEntry(GObjectPtr<GtkWidget> widget, std::string id, bool separator)
      : widget_(std::move(widget)), id_(std::move(id)), separator_(separator) {}

  GObjectPtr<GtkWidget> widget_;
  std::string id_;
  bool separator_ = false;
};

// An item labelled `text` (UTF-8). `accelerator` uses GTK's notation, e.g.
// "<Control>q"; it is shown beside the label.
Result<MenuEntry> new_menu_item(std::string_view id, std::string_view text, bool enabled,
                                std::optional<std::string_view> accelerator = std::nullopt);
Result<MenuEntry> new_separator();

class Menu {
 public:
  [[nodiscard]] GtkMenu* widget() const { return GTK_MENU(menu_.get()); }
  [[nodiscard]] const std::vector<MenuEntry>& entries() const { return entries_; }

 private:
  friend Result<Menu> new_menu(std::vector<MenuEntry> entries);
  Menu(GObjectPtr<GtkWidget> menu, std::vector<MenuEntry> entries)
      : menu_(std::move(menu)), entries_(std::move(entries)) {}

  GObjectPtr<GtkWidget> menu_;
  std::vector<MenuEntry> entries_;
};

// A menu of `entries` in the given order. Fails for an entry that is already
// in a menu.
Result<Menu> new_menu(std::vector<MenuEntry> entries);

}  // namespace shell
