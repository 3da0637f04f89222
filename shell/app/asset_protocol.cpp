// The asset scheme: app://localhost/<path>, answered from the application's
// asset provider. The serving rule itself (fallbacks, content types) lives in
// shell/assets; this is the WebKit adapter.
#include <libsoup/soup.h>

#include <memory>
#include <vector>

#include "shell/app/app_internal.h"
#include "shell/assets/serve.h"

namespace shell {

namespace {

void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
  GUniquePtr<GError> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  App& app = *static_cast<App*>(data);
  // Only the one origin the shell serves; another host or a port would be a
  // second origin with the same files, which nothing should load.
  std::optional<std::string> path = asset_request_path(webkit_uri_scheme_request_get_uri(request));
  if (!path) {
    finish_with_error(request, "unknown host for the asset scheme");
    return;
  }
  if (!app.context.assets) {
    finish_with_error(request, "no assets");
    return;
  }
  ServedAsset served = serve_asset(*app.context.assets, *path);

  // The body moves into the GBytes; the stream keeps it alive while WebKit reads.
  using Body = std::vector<std::uint8_t>;
  auto body = std::make_unique<Body>(std::move(served.body));
  GUniquePtr<GBytes> bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { std::unique_ptr<Body> owned(static_cast<Body*>(p)); },
      body.get()));
  body.release();  // the GBytes owns it now
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(served.status), nullptr);
  if (!served.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(response.get(), served.content_type.c_str());
    // Scripts only see the type through the headers (module scripts need it).
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_protocol(App& app, WebKitWebContext* web_context) {
  webkit_web_context_register_uri_scheme(web_context, std::string(kAssetScheme).c_str(),
                                         on_asset_request, &app, nullptr);
}

}  // namespace shell
