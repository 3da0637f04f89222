// "plugin:window|...": read-only queries about a window, and show, hide and
// focus. A call acts on the window named by its "label" argument, or on the
// calling window when it gives none.
#include <gtk/gtk.h>

#include "shell/app/webview.h"
#include "shell/context/app_context.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/monitor_json.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

using WindowQuery = Json (*)(GtkWindow* window);

// When the call sends no "label" argument, this falls back to the label of the calling window.
Result<Window*> target_window(App& app, const CommandInvocation& call) {
  return labelled_window(app, call, call.webview.window_label, "window");
}

// Before the window is realised it has no GdkWindow. The empty state is then returned, so every
// fullscreen, iconified or above test reads false.
GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

// The integer factor is returned as a double, so the scaled positions and sizes below are computed
// in floating point.
double scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// The origin of the client area in root-window coordinates, converted to device pixels. An
// unrealised window reports (0, 0).
Json inner_position(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  return position_json(x * scale_of(window), y * scale_of(window));
}

// These extents include the window manager's decorations. An unrealised window gives the zeroed
// rectangle, so it reports position and size 0.
GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_frame_extents(gdk, &frame);
  return frame;
}

// For a realised window, GDK picks the monitor holding most of it. Without a GdkWindow, the
// display's first monitor is answered instead.
GdkMonitor* monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_monitor(display, 0);
}

GdkMonitor* primary_monitor(GdkDisplay* display) {
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  // A display that names no primary monitor (a bare X server) has its first.
  return primary ? primary : gdk_display_get_monitor(display, 0);
}

// Each entry becomes a command of the same name in window_commands. Every function reads only the
// GtkWindow, and all positions and sizes are converted to device pixels through scale_of.
const std::pair<const char*, WindowQuery> kQueries[] = {
    {"scale_factor", [](GtkWindow* w) { return Json(scale_of(w)); }},
    {"inner_position", inner_position},
    {"outer_position",
     [](GtkWindow* w) {
       // The frame's top-left includes the title bar and borders, so this usually lies above and
       // left of inner_position.
       GdkRectangle f = frame_of(w);
       return position_json(f.x * scale_of(w), f.y * scale_of(w));
     }},
    {"inner_size",
     [](GtkWindow* w) {
       // The allocation covers only the client area, without the frame counted by outer_size.
       int width = gtk_widget_get_allocated_width(GTK_WIDGET(w));
       int height = gtk_widget_get_allocated_height(GTK_WIDGET(w));
       return size_json(width * scale_of(w), height * scale_of(w));
     }},
    {"outer_size",
     [](GtkWindow* w) {
       GdkRectangle f = frame_of(w);
       return size_json(f.width * scale_of(w), f.height * scale_of(w));
     }},
    {"is_fullscreen", [](GtkWindow* w) { return Json((window_state(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0); }},
    {"is_minimized", [](GtkWindow* w) { return Json((window_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0); }},
    {"is_maximized", [](GtkWindow* w) { return Json(gtk_window_is_maximized(w) != FALSE); }},
    {"is_focused", [](GtkWindow* w) { return Json(gtk_window_is_active(w) != FALSE); }},
    {"is_decorated", [](GtkWindow* w) { return Json(gtk_window_get_decorated(w) != FALSE); }},
    {"is_resizable", [](GtkWindow* w) { return Json(gtk_window_get_resizable(w) != FALSE); }},
    // GTK lets a window be maximised exactly when it is resizable.
    {"is_maximizable", [](GtkWindow* w) { return Json(gtk_window_get_resizable(w) != FALSE); }},
    // An ordinary top-level window can always be minimised on X11.
    {"is_minimizable",
     [](GtkWindow* w) { return Json(gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_NORMAL); }},
    {"is_closable", [](GtkWindow* w) { return Json(gtk_window_get_deletable(w) != FALSE); }},
    {"is_visible", [](GtkWindow* w) { return Json(gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE); }},
    {"is_enabled", [](GtkWindow* w) { return Json(gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE); }},
    {"is_always_on_top", [](GtkWindow* w) { return Json((window_state(w) & GDK_WINDOW_STATE_ABOVE) != 0); }},
    {"title",
     [](GtkWindow* w) {
       // GTK gives null for a window with no title, and that is answered as an empty string.
       const char* title = gtk_window_get_title(w);
       return Json(title ? title : "");
     }},
    {"theme",
     [](GtkWindow* w) {
       // The preference comes from the GtkSettings of the window's screen, so every window on that
       // screen reports the same theme.
       gboolean dark = FALSE;
       g_object_get(gtk_widget_get_settings(GTK_WIDGET(w)), "gtk-application-prefer-dark-theme", &dark, nullptr);
       return Json(dark ? "dark" : "light");
     }},
    {"current_monitor", [](GtkWindow* w) { return monitor_json(monitor_of(w)); }},
    {"primary_monitor",
     [](GtkWindow* w) { return monitor_json(primary_monitor(gtk_widget_get_display(GTK_WIDGET(w)))); }},
    {"available_monitors",
     [](GtkWindow* w) {
       // Monitors are listed in GDK's index order, from 0 to n_monitors - 1.
       GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
       Json list = Json::array();
       for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
         list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
       return list;
     }},
    {"cursor_position",
     [](GtkWindow* w) {
       GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
       // The pointer of the display's default seat. Its position is in screen coordinates, and the
       // screen out-parameter is not wanted.
       GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
       int x = 0, y = 0;
       if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
       return position_json(x * scale_of(w), y * scale_of(w));
     }},
};

using WindowAction = Status (*)(Window& window);

}  // namespace

// An error comes back when the arguments are not an object, when "label" is not a string, or when
// no open window has the name. For example, for kind "window" and name "main" the error is: window
// not found: "main".
Result<Window*> labelled_window(App& app, const CommandInvocation& call, const std::string& fallback,
                                std::string_view kind) {
  Result<std::optional<std::string>> label = optional_string(call, "label");
  if (!label) return Error{label.error()};
  std::string name = label.value().value_or(fallback);
  Window* window = get_window(app, name);
  if (!window) return Error{std::string(kind) + " not found: \"" + name + "\""};
  return window;
}

CommandMap window_commands(App& app) {
  CommandMap commands;
  for (const auto& [name, query] : kQueries) {
    // A structured binding cannot be captured directly in C++17, so `query` is copied through an
    // init-capture.
    commands[name] = [&app, query = query](CommandInvocation& call) {
      Result<Window*> window = target_window(app, call);
      if (!window) return answer_error(call, window.error());
      answer_json(call, query(window_gtk(*window.value())));
    };
  }
  commands["get_all_windows"] = [&app](CommandInvocation& call) {
    Json labels = Json::array();
    for (const WindowConfig& config : app_context(app).config.windows)
      if (get_window(app, config.label)) labels.push_back(config.label);
    answer_json(call, labels);
  };
  // x and y come in device pixels and are divided by the calling window's scale to compare with
  // GDK's logical monitor geometry. For example, (2500, 100) at scale 2 becomes (1250, 50). The
  // answer is null when no monitor holds the point.
  commands["monitor_from_point"] = [&app](CommandInvocation& call) {
    Result<Window*> window = target_window(app, call);
    if (!window) return answer_error(call, window.error());
    Result<std::optional<double>> x = optional_number(call, "x");
    if (!x) return answer_error(call, x.error());
    Result<std::optional<double>> y = optional_number(call, "y");
    if (!y) return answer_error(call, y.error());
    // Both keys are parsed first, so a wrong type is reported before absence. Absence of either
    // key is reported against "x".
    if (!x.value() || !y.value()) return answer_error(call, argument_error(call.command, "x", "x and y are required"));
    GtkWindow* gtk = window_gtk(*window.value());
    double scale = scale_of(gtk);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk));
    // The conversion truncates, so at scale 2 the device x values 2499 and 2498 both map to
    // logical 1249.
    int px = static_cast<int>(*x.value() / scale);
    int py = static_cast<int>(*y.value() / scale);
    // The point lies on a monitor only when one's area holds it.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{};
      gdk_monitor_get_geometry(monitor, &area);
      // The test is half-open: a point at area.x + area.width belongs to the next monitor to the
      // right, not this one.
      if (px >= area.x && py >= area.y && px < area.x + area.width && py < area.y + area.height)
        return answer_json(call, monitor_json(monitor));
    }
    answer_json(call, nullptr);
  };
  commands["internal_toggle_maximize"] = [&app](CommandInvocation& call) {
    Result<Window*> window = target_window(app, call);
    if (!window) return answer_error(call, window.error());
    GtkWindow* gtk = window_gtk(*window.value());
    // A window that is not resizable is left as it is, yet the call still answers null.
    if (gtk_window_get_resizable(gtk)) {
      if (gtk_window_is_maximized(gtk))
        gtk_window_unmaximize(gtk);
      else
        gtk_window_maximize(gtk);
    }
    answer_json(call, nullptr);
  };
  // Android and iOS concepts with no desktop counterpart.
  for (const char* name : {"activity_name", "scene_identifier"}) {
    // These handlers touch no window, so they capture nothing and fail the same way for every
    // caller.
    commands[name] = [](CommandInvocation& call) {
      answer_error(call, not_supported(call.command, "activities and scenes exist only on mobile systems"));
    };
  }
  const std::pair<const char*, WindowAction> actions[] = {
      {"show", show_window}, {"hide", hide_window}, {"set_focus", focus_window}};
  for (const auto& [name, action] : actions) {
    // The init-capture is needed for the same C++17 reason as the query loop.
    commands[name] = [&app, action = action](CommandInvocation& call) {
      Result<Window*> window = target_window(app, call);
      if (!window) return answer_error(call, window.error());
      // A Status failure from show, hide or focus becomes the call's error text, and success
      // answers null.
      Status done = action(*window.value());
      if (!done) return answer_error(call, done.error());
      answer_json(call, nullptr);
    };
  }
  return commands;
}

}  // namespace shell
