// "plugin:webview|...": the web views and their place in their windows. Each
// window of this shell holds one web view with the window's label.
#include <gtk/gtk.h>

#include "shell/app/webview.h"
#include "shell/context/app_context.h"
#include "shell/modules/core/core_modules.h"
#include "shell/modules/core/monitor_json.h"
#include "shell/modules/module_args.h"

namespace shell {
namespace {

// A web view shares its window's label, so finding the web view means finding the window. The
// fallback is the calling web view's label.
Result<Window*> target_webview(App& app, const CommandInvocation& call) {
  return labelled_window(app, call, call.webview.webview_label, "web view");
}

}  // namespace

CommandMap webview_commands(App& app) {
  CommandMap commands;
  // The list follows the order of the configured windows and skips any that are not open now. Each
  // entry repeats the one label under both keys, because every window holds exactly one web view.
  commands["get_all_webviews"] = [&app](CommandInvocation& call) {
    Json list = Json::array();
    for (const WindowConfig& config : app_context(app).config.windows)
      if (get_window(app, config.label)) list.push_back({{"label", config.label}, {"windowLabel", config.label}});
    answer_json(call, list);
  };
  commands["webview_position"] = [&app](CommandInvocation& call) {
    Result<Window*> window = target_webview(app, call);
    if (!window) return answer_error(call, window.error());
    GtkWidget* view = GTK_WIDGET(window_webview(*window.value()));
    GtkWidget* top = GTK_WIDGET(window_gtk(*window.value()));
    int x = 0, y = 0;
    // This maps the view's origin (0,0) into the top-level window's coordinates. x and y start at
    // 0, so the answer stays defined if GTK stores nothing.
    gtk_widget_translate_coordinates(view, top, 0, 0, &x, &y);
    // GTK works in logical pixels. Multiplying by the scale factor answers in device pixels, so a
    // view 30 logical pixels down at scale 2 reports y = 60.
    int scale = gtk_widget_get_scale_factor(view);
    answer_json(call, position_json(x * scale, y * scale));
  };
  commands["webview_size"] = [&app](CommandInvocation& call) {
    Result<Window*> window = target_webview(app, call);
    if (!window) return answer_error(call, window.error());
    GtkWidget* view = GTK_WIDGET(window_webview(*window.value()));
    // For example, an 800×600 allocation at scale factor 2 is answered as 1600×1200.
    int scale = gtk_widget_get_scale_factor(view);
    answer_json(call, size_json(gtk_widget_get_allocated_width(view) * scale,
                                gtk_widget_get_allocated_height(view) * scale));
  };
  commands["internal_toggle_devtools"] = [&app](CommandInvocation& call) {
    Result<Window*> window = target_webview(app, call);
    if (!window) return answer_error(call, window.error());
    WebKitWebView* view = window_webview(*window.value());
    // The inspector exists only where developer tools were switched on for
    // the view; this program leaves them at the engine's default (off).
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
      return answer_error(call, "plugin:webview|internal_toggle_devtools: developer tools are not enabled for this web view");
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a web view only while it is shown, so this test decides between closing
    // and opening; either way the call answers null.
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
