// "plugin:tray|...": tray icons that pages make, each an application
// indicator (shell/tray/indicator_library.h) held by number like any other
// resource and found by its id. The menu is a page-made menu
// (menu_resources.h): activating its items emits "menu-event" {"id"}.
// Indicators report no clicks on the icon itself, so on this desktop no
// icon event reaches the page; the menu is the way to act on a tray.
//
// Arguments:
//   new {options?: {id?, icon? (image rid), menu? (menu rid), tooltip?, title?,
//        tempDirPath?, iconAsTemplate?, showMenuOnLeftClick?}} -> [rid, id]
//   get_by_id {id} -> rid or null; remove_by_id {id}
//   set_icon {rid, icon: rid or null}; set_menu {rid, menu: rid or null}
//   set_tooltip {rid, tooltip}; set_title {rid, title}; set_visible {rid, visible}
//   set_temp_dir_path {rid, path}; set_icon_as_template {rid, asTemplate}
//   set_icon_with_as_template {rid, icon, asTemplate}; set_show_menu_on_left_click {rid, onLeft}
// Tooltip, template flag, left-click setting and folder are kept but change
// nothing here: an indicator has no tooltip, no template icons, always opens
// its menu, and icon files always go to a private folder of their own.
#include <gtk/gtk.h>

#include <map>

#include "shell/base/gobject_ptr.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/menu_resources.h"
#include "shell/modules/module_args.h"
#include "shell/tray/icon_file.h"
#include "shell/tray/indicator_id.h"
#include "shell/tray/indicator_library.h"

namespace shell {
namespace {

struct PageTray final : Resource {
  ~PageTray() override {
    // The indicator first: it still refers to the menu.
    indicator = GObjectPtr<GObject>();
  }

  std::optional<IndicatorIdClaim> id_claim;  // released last, once the indicator is gone
  std::string id;
  std::optional<IconFile> icon_file;
  std::shared_ptr<MenuNode> menu;
  GObjectPtr<GtkWidget> empty_menu;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<std::string> temp_dir_path;
  bool icon_as_template = false;
  bool show_menu_on_left_click = true;
  bool visible = true;
  GObjectPtr<GDBusConnection> session_bus;
  GObjectPtr<GObject> indicator;
};

// The page trays by id, and the number of the next default id.
struct TrayRegistry {
  std::map<std::string, std::uint32_t, std::less<>> by_id;
  std::uint64_t made = 0;
};

Status valid_tray_id(std::string_view id) {
  // The indicator puts the id into its D-Bus object path.
  if (id.empty()) return Error{"tray icon id is empty"};
  for (char c : id)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_')
      return Error{"tray icon id \"" + std::string(id) + "\" may only hold letters, digits, \"-\" and \"_\""};
  return ok_status();
}

Result<std::shared_ptr<PageTray>> tray_at(const CommandInvocation& call, const ResourceTable& resources) {
  Result<std::uint32_t> rid = required_uint(call, "rid");
  if (!rid) return Error{rid.error()};
  auto tray = resources.get<PageTray>(rid.value());
  if (!tray) return Error{"no tray icon with id " + std::to_string(rid.value())};
  return tray;
}

template <typename T>
Result<std::shared_ptr<T>> optional_resource(const CommandInvocation& call, const ResourceTable& resources,
                                             const Json* object, std::string_view key, std::string_view what) {
  const Json* value = member_in(object, key);
  if (!value) return std::shared_ptr<T>{};
  Result<std::uint32_t> rid = resource_id(call, key, *value);
  if (!rid) return Error{rid.error()};
  auto found = resources.get<T>(rid.value());
  if (!found) return Error{"no " + std::string(what) + " with id " + std::to_string(rid.value())};
  return found;
}

Status apply_icon(PageTray& tray, const std::shared_ptr<Image>& image) {
  std::optional<IconFile> file;
  if (image) {
    std::optional<RgbaImage> pixels = RgbaImage::owned(image->rgba, image->width, image->height);
    if (!pixels || image->width == 0 || image->height == 0) return Error{"the image has no pixels"};
    Result<IconFile> written = IconFile::write(*pixels);
    if (!written) return Error{written.error()};
    file.emplace(std::move(written).value());
  }
  if (tray.indicator) {
    // The indicator takes a new icon through its writable "icon-name".
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(tray.indicator.get()), "icon-name");
    if (!property || !(property->flags & G_PARAM_WRITABLE)) return Error{"the indicator library cannot change its icon"};
    g_object_set(tray.indicator.get(), "icon-name", file ? file->path().c_str() : "", nullptr);
  }
  tray.icon_file = std::move(file);  // the old file goes only once it is no longer shown
  return ok_status();
}

void apply_menu(PageTray& tray, std::shared_ptr<MenuNode> menu) {
  const IndicatorLibrary& library = indicator_library().value();
  if (menu) {
    menu->show_all();
    library.set_menu(tray.indicator.get(), menu->gtk_menu());
  } else {
    // The library takes no "no menu": an empty one stands for it.
    if (!tray.empty_menu) tray.empty_menu = GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new());
    library.set_menu(tray.indicator.get(), GTK_MENU(tray.empty_menu.get()));
  }
  tray.menu = std::move(menu);
}

void apply_title(PageTray& tray) {
  const IndicatorLibrary& library = indicator_library().value();
  if (library.set_title) library.set_title(tray.indicator.get(), tray.title ? tray.title->c_str() : "");
}

void make_tray(CommandInvocation& call, ResourceTable& resources, TrayRegistry& registry) {
  Result<const Json*> options = optional_object(call, "options");
  if (!options) return answer_error(call, options.error());
  const Json* o = options.value();
  Result<std::optional<std::string>> id = optional_string_in(call, o, "id");
  Result<std::optional<std::string>> tooltip = optional_string_in(call, o, "tooltip");
  Result<std::optional<std::string>> title = optional_string_in(call, o, "title");
  Result<std::optional<std::string>> folder = optional_string_in(call, o, "tempDirPath");
  for (const auto* r : {&id, &tooltip, &title, &folder})
    if (!*r) return answer_error(call, r->error());
  Result<std::optional<bool>> as_template = optional_bool_in(call, o, "iconAsTemplate");
  if (!as_template) return answer_error(call, as_template.error());
  Result<std::optional<bool>> on_left = optional_bool_in(call, o, "showMenuOnLeftClick");
  if (!on_left) return answer_error(call, on_left.error());
  Result<std::shared_ptr<Image>> icon = optional_resource<Image>(call, resources, o, "icon", "image");
  if (!icon) return answer_error(call, icon.error());
  Result<std::shared_ptr<MenuNode>> menu = optional_resource<MenuNode>(call, resources, o, "menu", "menu");
  if (!menu) return answer_error(call, menu.error());
  if (menu.value() && menu.value()->kind() != MenuKind::menu)
    return answer_error(call, argument_error(call.command, "menu", "expected a Menu"));

  std::string name;
  if (id.value()) name = *id.value();
  else
    do name = "tray-" + std::to_string(++registry.made);
    while (registry.by_id.contains(name));
  if (Status ok = valid_tray_id(name); !ok) return answer_error(call, ok.error());
  if (auto it = registry.by_id.find(name); it != registry.by_id.end() && resources.get<PageTray>(it->second))
    return answer_error(call, "a tray icon with id \"" + name + "\" already exists");
  if (!gdk_display_get_default()) return answer_error(call, "the windowing toolkit has no display (not initialised)");
  const Result<IndicatorLibrary>& library = indicator_library();
  if (!library) return answer_error(call, library.error());

  // The application's own trays hold their ids too.
  Result<IndicatorIdClaim> claim = claim_indicator_id(name);
  if (!claim) return answer_error(call, claim.error());

  auto tray = std::make_shared<PageTray>();
  tray->id_claim.emplace(std::move(claim).value());
  tray->id = name;
  tray->tooltip = tooltip.value();
  tray->title = title.value();
  tray->temp_dir_path = folder.value();
  tray->icon_as_template = as_template.value().value_or(false);
  tray->show_menu_on_left_click = on_left.value().value_or(true);
  // The shared session connection first, so the indicator finds a running
  // watcher (see shell/tray/tray_icon.cpp); no bus is no error.
  GUniquePtr<GError> ignored;
  tray->session_bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out_ptr(ignored)));
  if (Status ok = apply_icon(*tray, icon.value()); !ok) return answer_error(call, ok.error());
  const std::string icon_name = tray->icon_file ? tray->icon_file->path() : std::string();
  auto* indicator = static_cast<GObject*>(
      library.value().new_indicator(name.c_str(), icon_name.c_str(), IndicatorLibrary::category_application_status));
  if (!indicator) return answer_error(call, "the indicator library could not make an indicator");
  tray->indicator = GObjectPtr<GObject>::adopt(indicator);
  if (tray->title) apply_title(*tray);
  apply_menu(*tray, menu.value());
  library.value().set_status(indicator, IndicatorLibrary::status_active);
  std::uint32_t rid = resources.add(tray);
  registry.by_id[name] = rid;
  answer_json(call, Json::array({rid, name}));
}

// A setter: finds the tray, then runs `apply` with it.
template <typename F>
ModuleCommand setter(ResourceTable& resources, F apply) {
  return [&resources, apply](CommandInvocation& call) {
    Result<std::shared_ptr<PageTray>> tray = tray_at(call, resources);
    if (!tray) return answer_error(call, tray.error());
    Status done = apply(call, *tray.value());
    if (!done) return answer_error(call, done.error());
    answer_json(call, nullptr);
  };
}

Status read_flag(const CommandInvocation& call, std::string_view key, bool& into) {
  Result<bool> value = required_bool(call, key);
  if (!value) return Error{value.error()};
  into = value.value();
  return ok_status();
}

Status read_text(const CommandInvocation& call, std::string_view key, std::optional<std::string>& into) {
  Result<std::optional<std::string>> value = optional_string(call, key);
  if (!value) return Error{value.error()};
  into = value.value();
  return ok_status();
}

}  // namespace

CommandMap tray_commands(ResourceTable& resources) {
  auto registry = std::make_shared<TrayRegistry>();
  CommandMap c;
  c["new"] = [&resources, registry](CommandInvocation& call) { make_tray(call, resources, *registry); };
  c["get_by_id"] = [&resources, registry](CommandInvocation& call) {
    Result<std::string> id = required_string(call, "id");
    if (!id) return answer_error(call, id.error());
    auto it = registry->by_id.find(id.value());
    if (it == registry->by_id.end() || !resources.get<PageTray>(it->second)) return answer_json(call, nullptr);
    answer_json(call, it->second);
  };
  c["remove_by_id"] = [&resources, registry](CommandInvocation& call) {
    Result<std::string> id = required_string(call, "id");
    if (!id) return answer_error(call, id.error());
    auto it = registry->by_id.find(id.value());
    bool known = it != registry->by_id.end() && resources.get<PageTray>(it->second);
    if (it != registry->by_id.end()) {
      resources.close(it->second);
      registry->by_id.erase(it);
    }
    if (!known) return answer_error(call, "no tray icon with id \"" + id.value() + "\"");
    answer_json(call, nullptr);
  };
  c["set_icon"] = setter(resources, [&resources](CommandInvocation& call, PageTray& tray) -> Status {
    Result<std::shared_ptr<Image>> icon = optional_resource<Image>(call, resources, &call.arguments, "icon", "image");
    if (!icon) return Error{icon.error()};
    return apply_icon(tray, icon.value());
  });
  c["set_icon_with_as_template"] = setter(resources, [&resources](CommandInvocation& call, PageTray& tray) -> Status {
    Result<std::shared_ptr<Image>> icon = optional_resource<Image>(call, resources, &call.arguments, "icon", "image");
    if (!icon) return Error{icon.error()};
    if (Status ok = read_flag(call, "asTemplate", tray.icon_as_template); !ok) return ok;
    return apply_icon(tray, icon.value());
  });
  c["set_menu"] = setter(resources, [&resources](CommandInvocation& call, PageTray& tray) -> Status {
    Result<std::shared_ptr<MenuNode>> menu = optional_resource<MenuNode>(call, resources, &call.arguments, "menu", "menu");
    if (!menu) return Error{menu.error()};
    if (menu.value() && menu.value()->kind() != MenuKind::menu)
      return Error{argument_error(call.command, "menu", "expected a Menu")};
    apply_menu(tray, menu.value());
    return ok_status();
  });
  c["set_tooltip"] = setter(resources, [](CommandInvocation& call, PageTray& tray) {
    return read_text(call, "tooltip", tray.tooltip);
  });
  c["set_title"] = setter(resources, [](CommandInvocation& call, PageTray& tray) -> Status {
    if (Status ok = read_text(call, "title", tray.title); !ok) return ok;
    apply_title(tray);
    return ok_status();
  });
  c["set_visible"] = setter(resources, [](CommandInvocation& call, PageTray& tray) -> Status {
    if (Status ok = read_flag(call, "visible", tray.visible); !ok) return ok;
    // A passive indicator stays on the bus but panels hide it.
    indicator_library().value().set_status(tray.indicator.get(), tray.visible ? IndicatorLibrary::status_active : 0);
    return ok_status();
  });
  c["set_temp_dir_path"] = setter(resources, [](CommandInvocation& call, PageTray& tray) {
    return read_text(call, "path", tray.temp_dir_path);
  });
  c["set_icon_as_template"] = setter(resources, [](CommandInvocation& call, PageTray& tray) {
    return read_flag(call, "asTemplate", tray.icon_as_template);
  });
  c["set_show_menu_on_left_click"] = setter(resources, [](CommandInvocation& call, PageTray& tray) {
    return read_flag(call, "onLeft", tray.show_menu_on_left_click);
  });
  return c;
}

}  // namespace shell
