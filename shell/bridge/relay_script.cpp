#include "shell/bridge/relay_script.h"

#include <nlohmann/json.hpp>

#include "shell/bridge/invocation.h"

namespace shell {
namespace {

std::string json_string(std::string_view text) {
  return compact_json(nlohmann::ordered_json(std::string(text)));
}

// @KEY@, @HANDLER@, @REQUEST@ and @ANSWER@ are JSON string literals filled in below.
constexpr std::string_view kRelaySource = R"JS((function () {
  'use strict';
  const keyJson = @KEY@;
  const handler = window.webkit.messageHandlers[@HANDLER@];
  const requestEvent = @REQUEST@;
  const answerEvent = @ANSWER@;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const stringify = JSON.stringify;

  function answer(id, text) {
    dispatch.call(document, new Custom(answerEvent, { detail: id + '\n' + text }));
  }

  document.addEventListener(requestEvent, function (event) {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    if (cut < 1) return;
    const id = detail.slice(0, cut);
    const body = detail.slice(cut + 1);
    // The key is added here, where the page cannot read it: written in
    // front of the body's members, so a "key" the body carries itself comes
    // later, wins, and is refused. A body that is not a JSON object text goes
    // on as it is, and the shell refuses it.
    let text = body;
    if (body.charCodeAt(0) === 123) {
      const rest = body.slice(1).trimStart();
      text = '{"key":' + keyJson + (rest.charCodeAt(0) === 125 ? '' : ',') + rest;
    }
    handler.postMessage(text).then(
      function (reply) {
        answer(id, typeof reply === 'string' ? reply : stringify({ ok: false, error: 'the shell gave no answer' }));
      },
      function (error) {
        answer(id, stringify({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));
      });
  });
})();
)JS";

void replace(std::string& text, std::string_view marker, const std::string& value) {
  std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string relay_script(std::string_view invoke_key) {
  std::string text(kRelaySource);
  // The key as a JSON string literal, inside a JS string literal.
  replace(text, "@KEY@", json_string(json_string(invoke_key)));
  replace(text, "@HANDLER@", json_string(kBridgeHandler));
  replace(text, "@REQUEST@", json_string(kBridgeRequestEvent));
  replace(text, "@ANSWER@", json_string(kBridgeAnswerEvent));
  return text;
}

std::string success_envelope(std::string_view json) {
  constexpr std::string_view head = R"({"ok":true,"value":)";
  // Sized once: a large answer is not copied again by the closing brace.
  std::string text;
  text.reserve(head.size() + json.size() + 1);
  text.append(head);
  text.append(json);
  text.push_back('}');
  return text;
}

std::string failure_envelope(std::string_view error_text) {
  std::string text = R"({"ok":false,"error":)";
  text.append(json_string(error_text));
  text.push_back('}');
  return text;
}

}  // namespace shell
