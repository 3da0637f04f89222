// The baseline: the least a GTK program needs to show the same start page
// from a custom scheme: a 1280x800 window with one web view, the page served
// from the same asset store. Prints "shown" once the window is shown and
// "loaded" at the first load-finished. With --dark the window asks for the
// dark theme as window "main" does (that alone costs GTK and the page a
// re-style, so the like-for-like baseline has it too).
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "lumivane/asset_tables.h"
#include "shell/assets/serve.h"
#include "shell/base/gobject_ptr.h"

namespace {

void mark(const char* line) {
  std::string text = std::string(line) + "\n";
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& store = *static_cast<const shell::AssetStore*>(data);
  shell::ServedAsset served = shell::serve_asset(store, webkit_uri_scheme_request_get_path(request));
  using Body = std::vector<std::uint8_t>;
  auto body = std::make_unique<Body>(std::move(served.body));
  shell::GUniquePtr<GBytes> bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { std::unique_ptr<Body> owned(static_cast<Body*>(p)); },
      body.get()));
  body.release();  // the GBytes owns it now
  auto stream = shell::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = shell::GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(served.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) mark("loaded");
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  if (argc > 1 && std::string(argv[1]) == "--dark")
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  static const shell::AssetStore store = lumivane::make_asset_store();
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", on_request, const_cast<shell::AssetStore*>(&store),
                                         nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_widget_show_all(window);
  mark("shown");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
  gtk_main();
}
