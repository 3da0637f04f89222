/*
 * Builds the relay's JavaScript source by copying a fixed template and filling in the invoke key
 * and the message handler name. Both values are inserted as JSON string literals, so they appear
 * in the script as quoted, escaped strings.
 */
#include "shell/bridge/relay_script.h"

#include <nlohmann/json.hpp>

#include "shell/bridge/invocation.h"

namespace shell {
namespace {

// @KEY@ and @HANDLER@ are filled in below.
constexpr std::string_view kRelaySource = R"JS((function () {
  'use strict';
  // Taken at document start: this world's own Location, which no page script
  // can reach, gives the address of the document this relay belongs to. The
  // web view's address moves on to a navigation's target while this document
  // still runs; this never does.
  const head = @KEY@ + '\n' + location.href + '\n';
  const handler = window.webkit.messageHandlers[@HANDLER@];

  // The hand-over of the private channel; see the shell's start script.
  let channel = null;
  const greeting = document.createElement('span');
  (document.documentElement || document).appendChild(greeting);
  const heard = !greeting.dispatchEvent(new CustomEvent('shell:bridge-hello', { cancelable: true }));
  greeting.remove();
  if (heard) {
    connect(greeting);
  } else {
    document.addEventListener('shell:bridge-hello', function onHello(event) {
      document.removeEventListener('shell:bridge-hello', onHello, true);
      event.preventDefault();
      connect(event.target);
    }, true);
  }

  function answer(id, text) {
    channel.dispatchEvent(new CustomEvent('answer', { detail: id + '\n' + text }));
  }

  // The shell's reply goes back as it is: an answer, or the empty text that
  // lets an announced call send its arguments.
  function post(id, text) {
    handler.postMessage(text).then(
      function (reply) {
        answer(id, typeof reply === 'string' ? reply : JSON.stringify({ ok: false, error: 'the shell gave no answer' }));
      },
      function (error) {
        answer(id, JSON.stringify({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));
      });
  }

  function connect(node) {
    channel = node;
    channel.addEventListener('request', onRequest);
  }

  function onRequest(event) {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    if (cut < 1) return;
    post(detail.slice(0, cut), head + detail.slice(cut + 1));
  }
})();
)JS";

// Replaces only the first occurrence of the marker and does nothing when it is absent; the
// template contains each marker once.
void replace(std::string& text, std::string_view marker, const std::string& value) {
  std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

// The filled-in key opens the head line that the relay prefixes to every request, which
// read_message_head then compares against the same key.
std::string relay_script(std::string_view invoke_key) {
  std::string text(kRelaySource);
  replace(text, "@KEY@", json_string(invoke_key));
  replace(text, "@HANDLER@", json_string(kBridgeHandler));
  return text;
}

}  // namespace shell
