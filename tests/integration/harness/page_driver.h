// Drives the real web view of a window from a test: loads a page and waits
// until it has fully run, evaluates async script bodies and returns their
// results as JSON text. Each call runs the main loop until done or its deadline.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace harness {

struct ScriptResult {
  bool ok = false;
  std::string text;  // JSON of the result, or the error message
};

// One evaluation in flight: `done` turns true, with `result` filled in, when
// the main loop has delivered the page's answer.
struct ScriptCall {
  bool done = false;
  ScriptResult result;
};

// Starts `body` as an async function (it may await) with `arguments` (an a{sv}
// GVariant, floating or nullptr) in script world `world` (nullptr: the page's
// own) and returns at once. The call stays alive until its answer arrives,
// even when the caller stops waiting for it.
std::shared_ptr<const ScriptCall> start_script(WebKitWebView* webview, const std::string& body,
                                               GVariant* arguments = nullptr, const char* world = nullptr);

// Loads `uri`, waits for load-finished and then for document.readyState
// "complete" (module scripts run after load-finished).
bool load_page(WebKitWebView* webview, const std::string& uri, int timeout_seconds = 30);

// Like load_page, for `html` given as the document at `base_uri`.
bool load_html(WebKitWebView* webview, const std::string& html, const std::string& base_uri,
               int timeout_seconds = 30);

// Runs `body` as an async function (it may await) with `arguments` (an a{sv}
// GVariant, floating or nullptr) and returns its result as JSON.
ScriptResult run_script(WebKitWebView* webview, const std::string& body,
                        GVariant* arguments = nullptr, int timeout_seconds = 30);

// Like run_script, in script world `world`.
ScriptResult run_script_in_world(WebKitWebView* webview, const std::string& body, const char* world,
                                 int timeout_seconds = 30);

// Iterates the main loop until `done()` or the deadline.
template <typename Done>
bool iterate_until(Done done, int timeout_seconds) {
  gint64 deadline = g_get_monotonic_time() + gint64(timeout_seconds) * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    if (!done()) g_usleep(1000);
  }
  return true;
}

}  // namespace harness
