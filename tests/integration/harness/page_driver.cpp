#include "page_driver.h"

#include <memory>

namespace harness {

namespace {

struct LoadState {
  bool finished = false;
  bool failed = false;
};

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<LoadState*>(data)->finished = true;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  static_cast<LoadState*>(data)->failed = true;
  return TRUE;  // no error page: the test reports the failure itself
}

struct Pending {
  bool done = false;
  ScriptResult result;
};

void on_script_done(GObject* source, GAsyncResult* async_result, gpointer data) {
  // The callback owns one reference: the caller may have given up waiting.
  std::shared_ptr<Pending> pending(*static_cast<std::shared_ptr<Pending>*>(data));
  delete static_cast<std::shared_ptr<Pending>*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), async_result, &error);
  if (!value) {
    pending->result = {false, error ? error->message : "no result"};
    if (error) g_error_free(error);
  } else {
    char* json = jsc_value_to_json(value, 0);
    pending->result = {true, json ? json : "undefined"};
    g_free(json);
    g_object_unref(value);
  }
  pending->done = true;
}

}  // namespace

bool load_page(WebKitWebView* webview, const std::string& uri, int timeout_seconds) {
  LoadState state;
  gulong changed = g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), &state);
  gulong failed = g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), &state);
  webkit_web_view_load_uri(webview, uri.c_str());
  bool finished = iterate_until([&] { return state.finished; }, timeout_seconds);
  g_signal_handler_disconnect(webview, changed);
  g_signal_handler_disconnect(webview, failed);
  if (!finished || state.failed) return false;
  ScriptResult ready = run_script(
      webview,
      "if (document.readyState !== 'complete')"
      "  await new Promise(r => addEventListener('load', r, {once: true}));"
      "return document.readyState;",
      nullptr, timeout_seconds);
  return ready.ok && ready.text == "\"complete\"";
}

ScriptResult run_script(WebKitWebView* webview, const std::string& body, GVariant* arguments,
                        int timeout_seconds) {
  auto pending = std::make_shared<Pending>();
  webkit_web_view_call_async_javascript_function(webview, body.c_str(), -1, arguments, nullptr,
                                                 nullptr, nullptr, on_script_done,
                                                 new std::shared_ptr<Pending>(pending));
  if (!iterate_until([&] { return pending->done; }, timeout_seconds))
    return {false, "timed out after " + std::to_string(timeout_seconds) + " s"};
  return pending->result;
}

}  // namespace harness
