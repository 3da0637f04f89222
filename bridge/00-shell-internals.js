// The shell's own start script: installs `window.shellInternals`, the page's
// side of the native bridge. It runs first in every top-level document, before
// the global bridge scripts and any script of the page.
//
// - invoke(command, args) sends one command call to the shell and returns a
//   promise of its JSON answer; it rejects with the command's error text.
// - transformCallback(fn, once) registers a function the native side can call
//   later (events, streamed results) and returns its numeric id.
// - runCallback(id, payload) is what the native side evaluates to deliver a
//   payload to such a function; unregisterCallback(id) forgets it.
(function () {
  'use strict';

  if (Object.prototype.hasOwnProperty.call(window, 'shellInternals')) {
    return;
  }

  const callbacks = new Map();
  let nextCallbackId = 1;

  // Calls travel as DOM events to the shell's relay, which lives in an
  // isolated script world (it alone can reach the shell and knows the invoke
  // key) and answers with an event carrying the same id. Built-ins are taken
  // now, before any page script could replace them.
  const requestEvent = 'shell:invoke-request';
  const answerEvent = 'shell:invoke-answer';
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const arrayFrom = Array.from;
  const pending = new Map();
  let nextInvokeId = 1;

  document.addEventListener(answerEvent, function (event) {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    const id = Number(detail.slice(0, cut));
    const entry = pending.get(id);
    if (entry === undefined) return;
    pending.delete(id);
    let answer;
    try {
      answer = parse(detail.slice(cut + 1));
    } catch (error) {
      entry.reject(String(error));
      return;
    }
    if (answer !== null && answer.ok === true) {
      entry.resolve(answer.value);
    } else {
      entry.reject(answer !== null && typeof answer.error === 'string' ? answer.error : 'malformed answer');
    }
  });

  // Resolves with the command's JSON answer, rejects with its error text.
  // `args` is an object, or raw bytes (an ArrayBuffer or a typed array).
  function invoke(command, args = {}) {
    return new Promise(function (resolve, reject) {
      let body;
      try {
        const message = { command };
        if (args instanceof ArrayBuffer) {
          message.bytes = arrayFrom(new Bytes(args));
        } else if (isView(args)) {
          message.bytes = arrayFrom(new Bytes(args.buffer, args.byteOffset, args.byteLength));
        } else if (typeof args === 'function' || typeof args === 'symbol') {
          throw new TypeError('the arguments are neither an object nor raw bytes');
        } else {
          message.args = args;
        }
        body = stringify(message);
      } catch (error) {
        reject(String(error && error.message !== undefined ? error.message : error));
        return;
      }
      const id = nextInvokeId++;
      pending.set(id, { resolve, reject });
      dispatch.call(document, new Custom(requestEvent, { detail: id + '\n' + body }));
    });
  }

  function transformCallback(fn, once = false) {
    if (typeof fn !== 'function') {
      throw new TypeError('transformCallback expects a function');
    }
    const id = nextCallbackId++;
    callbacks.set(id, { fn, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Returns whether a function was registered under `id`. An error thrown by
  // the function is reported on the console and does not reach the caller,
  // which is the native side.
  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (entry === undefined) {
      return false;
    }
    if (entry.once) {
      callbacks.delete(id);
    }
    try {
      entry.fn(payload);
    } catch (error) {
      console.error(error);
    }
    return true;
  }

  Object.defineProperty(window, 'shellInternals', {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, runCallback }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
