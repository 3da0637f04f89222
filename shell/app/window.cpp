// Windows: a GtkWindow holding one web view, created from a WindowConfig.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "shell/app/app_internal.h"
#include "shell/base/gobject_ptr.h"

namespace shell {

namespace {

// Rounds half away from zero: 799.5 logical units become 800 pixels and 799.4 become 799.
int to_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

void dispatch_window_event(Window& window, WindowEvent& event) {
  for (WindowEventHook hook : window.app().setup.window_event_hooks) hook(window, event);
}

void send_event(Window& window, WindowEvent::Kind kind) {
  WindowEvent event{kind};
  dispatch_window_event(window, event);
}

// GTK asks before closing, and the window survives only if some hook prevented the close on the
// shared event object.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  Window& window = *static_cast<Window*>(data);
  WindowEvent event{WindowEvent::Kind::close_requested};
  dispatch_window_event(window, event);
  // TRUE keeps the window; FALSE lets GTK destroy it.
  return event.close_prevented() ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  Window& window = *static_cast<Window*>(data);
  // Nulling both pointers first means get_window, window_gtk and the show, hide and focus calls
  // treat this record as gone, even while hooks run for the destroyed event.
  window.gtk_window = nullptr;  // GTK is tearing it down; never touch it again
  window.webview = nullptr;
  send_event(window, WindowEvent::Kind::destroyed);
  App& app = window.app();
  // Defer dropping the record: we are inside one of its signal handlers.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer app_data) -> gboolean {
        App& owner = *static_cast<App*>(app_data);
        // Removes every record whose widget was destroyed, this one included; erasing it runs
        // ~Window, which returns early because gtk_window is already null.
        std::erase_if(owner.windows, [](const std::unique_ptr<Window>& w) { return !w->gtk_window; });
        // With the last window gone nothing is left to interact with.
        if (owner.windows.empty()) request_exit(owner, 0);
        return G_SOURCE_REMOVE;
      },
      &app, nullptr);
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  send_event(*static_cast<Window*>(data), WindowEvent::Kind::focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  send_event(*static_cast<Window*>(data), WindowEvent::Kind::unfocused);
  return FALSE;
}

// Compares the reported geometry with the last one seen, so one configure event can send moved,
// resized, both or neither. The first event after creation sends both because last_geometry is
// empty; going from 0,0 800x600 to 10,0 800x600 sends only moved.
gboolean on_configure(GtkWidget*, GdkEventConfigure* configure, gpointer data) {
  Window& window = *static_cast<Window*>(data);
  const GdkRectangle now{configure->x, configure->y, configure->width, configure->height};
  const std::optional<GdkRectangle> last = window.last_geometry;
  bool moved = !last || now.x != last->x || now.y != last->y;
  bool resized = !last || now.width != last->width || now.height != last->height;
  window.last_geometry = now;
  if (moved) send_event(window, WindowEvent::Kind::moved);
  if (resized) send_event(window, WindowEvent::Kind::resized);
  return FALSE;
}

void apply_icon(App& app, GtkWindow* gtk_window) {
  const auto& icon = app.context.default_window_icon;
  // No icon, or one with a zero side, leaves the window's icon unset.
  if (!icon || icon->width() == 0 || icon->height() == 0) return;
  // The pixbuf borrows the static pixels; the context outlives every window.
  GObjectPtr<GdkPixbuf> pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon->rgba().data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width()),
      static_cast<int>(icon->height()), static_cast<int>(icon->width() * 4), nullptr, nullptr));
  // The pixbuf above reads width*4 bytes per row of 8-bit RGBA, for example 128 bytes for a
  // 32-pixel-wide icon.
  gtk_window_set_icon(gtk_window, pixbuf.get());
}

void apply_geometry(GtkWindow* gtk_window, const WindowConfig& config) {
  gtk_window_set_default_size(gtk_window, to_pixels(config.width), to_pixels(config.height));
  GdkGeometry hints{};
  int mask = 0;
  // A missing minimum side becomes 0 and a missing maximum side G_MAXINT, so setting only
  // max_width 800 caps the width and leaves the height free.
  if (config.min_width || config.min_height) {
    hints.min_width = config.min_width ? to_pixels(*config.min_width) : 0;
    hints.min_height = config.min_height ? to_pixels(*config.min_height) : 0;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = config.max_width ? to_pixels(*config.max_width) : G_MAXINT;
    hints.max_height = config.max_height ? to_pixels(*config.max_height) : G_MAXINT;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GdkWindowHints(mask));
  // Centering wins over an explicit position, and a position is used only when both x and y are
  // set; otherwise no position is requested.
  if (config.center) {
    gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
  } else if (config.x && config.y) {
    gtk_window_move(gtk_window, to_pixels(*config.x), to_pixels(*config.y));
  }
}

void apply_behaviour(GtkWindow* gtk_window, const WindowConfig& config) {
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_resizable(gtk_window, config.resizable);
  gtk_window_set_decorated(gtk_window, config.decorations);
  gtk_window_set_deletable(gtk_window, config.closable);
  gtk_window_set_skip_taskbar_hint(gtk_window, config.skip_taskbar);
  gtk_window_set_accept_focus(gtk_window, config.focusable);
  gtk_window_set_focus_on_map(gtk_window, config.focus);
  if (config.always_on_top) gtk_window_set_keep_above(gtk_window, TRUE);
  if (config.always_on_bottom) gtk_window_set_keep_below(gtk_window, TRUE);
  if (config.visible_on_all_workspaces) gtk_window_stick(gtk_window);
  if (config.maximized) gtk_window_maximize(gtk_window);
  if (config.fullscreen) gtk_window_fullscreen(gtk_window);
  // Theme::unset leaves the process-wide setting alone; any other value overwrites it for every
  // window, not just this one.
  if (config.theme != Theme::unset) {
    // GTK 3 has one theme preference per process; the page follows it too
    // (prefers-color-scheme).
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 config.theme == Theme::dark ? TRUE : FALSE, nullptr);
  }
}

}  // namespace

// Tears down the widgets (signals first); the App drops the record itself.
Window::~Window() {
  // on_destroy already nulled the pointer because GTK destroyed the widget, so there is nothing
  // left to tear down.
  if (!gtk_window) return;
  GtkWidget* widget = gtk_window;
  // Disconnecting before gtk_widget_destroy keeps on_destroy from running for a record that is
  // mid-destruction and from scheduling another clean-up pass.
  for (gulong id : signal_ids) g_signal_handler_disconnect(widget, id);
  signal_ids.clear();
  gtk_window = nullptr;
  webview = nullptr;
  gtk_widget_destroy(widget);
}

Result<Window*> create_window(App& app, const WindowConfig& config) {
  // Labels must be unique among live windows; a window already destroyed but not yet erased does
  // not block its label.
  if (get_window(app, config.label)) return Error{"a window labelled \"" + config.label + "\" already exists"};
  auto window = std::make_unique<Window>(app, config.label);
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(widget);
  // Stored before any failure point, so the unique_ptr's destructor destroys the widget if a later
  // step returns an error.
  window->gtk_window = widget;

  apply_behaviour(gtk_window, config);
  apply_geometry(gtk_window, config);
  apply_icon(app, gtk_window);

  // The pointer stays valid after the unique_ptr moves into app.windows, since the Window object
  // itself does not move; every signal handler gets it as its data.
  Window* raw = window.get();
  raw->signal_ids = {
      g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), raw),
      g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw),
      g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), raw),
      g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), raw),
      g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), raw),
  };

  // create_webview runs the webview-created hooks, so they see the record with its signals
  // connected but before it is in app.windows and before any page loads.
  Result<WebKitWebView*> created = create_webview(app, *raw, config);
  if (!created) return Error{created.error()};  // the window record takes its widget with it
  WebKitWebView* webview = created.value();
  raw->webview = webview;
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(webview));
  // The record joins app.windows only once the view exists, so get_window never returns a
  // half-built window.
  app.windows.push_back(std::move(window));

  gtk_widget_show(GTK_WIDGET(webview));
  if (config.visible) {
    gtk_widget_show(widget);
    if (config.focus) gtk_window_present(gtk_window);
  }
  // Loading comes last, after the hooks registered their handlers and the view is in place; a url
  // without a scheme resolves to an asset path.
  webkit_web_view_load_uri(webview, resolve_window_url(config.url).c_str());
  return raw;
}

// A linear search that skips records whose widget is destroyed, even though they are still in the
// list.
Window* get_window(App& app, std::string_view label) {
  for (auto& window : app.windows)
    if (window->gtk_window && window->label() == label) return window.get();
  return nullptr;
}

const std::string& window_label(const Window& window) { return window.label(); }

GtkWindow* window_gtk(Window& window) {
  return window.gtk_window ? GTK_WINDOW(window.gtk_window) : nullptr;
}
WebKitWebView* window_webview(Window& window) { return window.webview; }
WebKitUserContentManager* window_content_manager(Window& window) {
  return window.content_manager.get();
}

namespace {
Status window_gone(const Window& window) {
  return Error{"window \"" + window.label() + "\" no longer exists"};
}
}  // namespace

// Each operation below first checks that the widget still exists and otherwise returns an error
// naming the window's label.
Status show_window(Window& window) {
  if (!window.gtk_window) return window_gone(window);
  gtk_widget_show(window.gtk_window);
  return ok_status();
}

Status hide_window(Window& window) {
  if (!window.gtk_window) return window_gone(window);
  gtk_widget_hide(window.gtk_window);
  return ok_status();
}

Status focus_window(Window& window) {
  if (!window.gtk_window) return window_gone(window);
  gtk_window_present(GTK_WINDOW(window.gtk_window));
  return ok_status();
}

Result<bool> is_window_visible(const Window& window) {
  if (!window.gtk_window) return Error{"window \"" + window.label() + "\" no longer exists"};
  return gtk_widget_get_visible(window.gtk_window) != FALSE;
}

}  // namespace shell
