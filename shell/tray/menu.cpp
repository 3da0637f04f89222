/*
 * Builds GTK menu items, separators and menus as owning widget handles. Each constructor first
 * checks that GTK has a display, then validates its input, and only then creates widgets, so a
 * refused call creates nothing.
 */
#include "shell/tray/menu.h"

#include <string>

namespace shell {
namespace {

// GTK aborts or warns on widgets made before it is set up.
Status toolkit_ready() {
  if (!gdk_display_get_default())
    return Error{"the windowing toolkit has no display (not initialised)"};
  return ok_status();
}

}  // namespace

Result<MenuEntry> new_menu_item(std::string_view id, std::string_view text, bool enabled,
                                std::optional<std::string_view> accelerator) {
  if (auto ready = toolkit_ready(); !ready) return Error{ready.error()};
  // Checks exactly the view's bytes, since the view need not be NUL-terminated.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return Error{"menu item text is not valid UTF-8"};
  guint key = 0;
  GdkModifierType modifiers{};
  if (accelerator) {
    std::string notation(*accelerator);
    // The parser leaves `key` at 0 for notation it cannot read, and that is the only failure test
    // here; the copy supplies the terminator the parser needs.
    gtk_accelerator_parse(notation.c_str(), &key, &modifiers);
    if (key == 0)
      return Error{"menu item accelerator is not valid: \"" + notation + "\""};
  }

  std::string label(text);
  auto item = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_item_new_with_label(label.c_str()));
  gtk_widget_set_sensitive(item.get(), enabled);
  if (accelerator) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item.get()));
    // Sets only what the label displays beside the text; no key binding is installed.
    if (GTK_IS_ACCEL_LABEL(child)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, modifiers);
  }
  return MenuEntry(std::move(item), std::string(id), false);
}

Result<MenuEntry> new_separator() {
  if (auto ready = toolkit_ready(); !ready) return Error{ready.error()};
  return MenuEntry(GObjectPtr<GtkWidget>::ref_sink(gtk_separator_menu_item_new()), {}, true);
}

Result<Menu> new_menu(std::vector<MenuEntry> entries) {
  if (auto ready = toolkit_ready(); !ready) return Error{ready.error()};
  for (size_t i = 0; i < entries.size(); ++i) {
    // A parent means the widget already sits in a menu, and a widget can have only one parent.
    if (gtk_widget_get_parent(entries[i].widget()))
      return Error{"menu entry " + std::to_string(i + 1) + " already belongs to a menu"};
    // Copies of an entry share one widget, so duplicates are found by comparing widgets; the error
    // gives a 1-based position, e.g. "menu entry 3".
    for (size_t j = 0; j < i; ++j)
      if (entries[j].widget() == entries[i].widget())
        return Error{"menu entry " + std::to_string(i + 1) + " is listed twice"};
  }
  auto menu = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new());
  for (const MenuEntry& entry : entries)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), entry.widget());
  return Menu(std::move(menu), std::move(entries));
}

}  // namespace shell
