#include "page_driver.h"

#include "shell/base/gobject_ptr.h"

namespace harness {

namespace {

// A load asked for while another is still going cancels that one, whose
// failure and finish then arrive first; only the new load, seen from its
// start, counts. The other one may even have started only after the waiting
// began, so a finish counts only when no load is left going.
struct LoadState {
  bool started = false;
  bool finished = false;
  bool failed = false;
};

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    state->started = true;
    state->finished = false;
    state->failed = false;
  }
  if (event == WEBKIT_LOAD_FINISHED && state->started) state->finished = true;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  if (state->started && !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    state->failed = true;
  return TRUE;  // no error page: the test reports the failure itself
}

// What travels through the callback's gpointer: one reference to the call.
using CallRef = std::shared_ptr<ScriptCall>;

void on_script_done(GObject* source, GAsyncResult* async_result, gpointer data) {
  // The callback owns one reference: the caller may have given up waiting.
  std::unique_ptr<CallRef> call = shell::take_back<CallRef>(data);
  shell::GUniquePtr<GError> error;
  auto value = shell::GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), async_result, shell::out_ptr(error)));
  ScriptResult& result = (*call)->result;
  if (!value) {
    result = {false, shell::error_message(error, "no result")};
  } else {
    shell::GUniquePtr<gchar> json(jsc_value_to_json(value.get(), 0));
    result = {true, json ? json.get() : "undefined"};
  }
  (*call)->done = true;
}

ScriptResult wait_for(const std::shared_ptr<const ScriptCall>& call, int timeout_seconds) {
  if (!iterate_until([&] { return call->done; }, timeout_seconds))
    return {false, "timed out after " + std::to_string(timeout_seconds) + " s"};
  return call->result;
}

}  // namespace

std::shared_ptr<const ScriptCall> start_script(WebKitWebView* webview, const std::string& body,
                                               GVariant* arguments, const char* world) {
  auto call = std::make_shared<ScriptCall>();
  webkit_web_view_call_async_javascript_function(webview, body.c_str(), -1, arguments, world, nullptr, nullptr,
                                                 on_script_done, shell::hand_over(std::make_unique<CallRef>(call)));
  return call;
}

namespace {

// Starts a load with `start` and waits until the page has fully run.
template <typename Start>
bool load_and_wait(WebKitWebView* webview, Start start, int timeout_seconds) {
  // A window starts loading its page itself. Under load, a second load asked
  // for before the first has even started sometimes commits a document that
  // never got the user scripts (seen with WebKitGTK 2.50), so the one in
  // progress ends first.
  if (webkit_web_view_get_uri(webview))
    iterate_until([&] { return !webkit_web_view_is_loading(webview); }, timeout_seconds);
  LoadState state;
  gulong changed = g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), &state);
  gulong failed = g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), &state);
  start();
  bool finished =
      iterate_until([&] { return state.finished && !webkit_web_view_is_loading(webview); }, timeout_seconds);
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

}  // namespace

bool load_page(WebKitWebView* webview, const std::string& uri, int timeout_seconds) {
  return load_and_wait(webview, [&] { webkit_web_view_load_uri(webview, uri.c_str()); }, timeout_seconds);
}

bool load_html(WebKitWebView* webview, const std::string& html, const std::string& base_uri, int timeout_seconds) {
  return load_and_wait(
      webview, [&] { webkit_web_view_load_html(webview, html.c_str(), base_uri.c_str()); }, timeout_seconds);
}

ScriptResult run_script(WebKitWebView* webview, const std::string& body, GVariant* arguments,
                        int timeout_seconds) {
  return wait_for(start_script(webview, body, arguments), timeout_seconds);
}

ScriptResult run_script_in_world(WebKitWebView* webview, const std::string& body, const char* world,
                                 int timeout_seconds) {
  return wait_for(start_script(webview, body, nullptr, world), timeout_seconds);
}

}  // namespace harness
