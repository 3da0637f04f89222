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

  function invoke(command, args = {}) {
    void command;
    void args;
    return Promise.reject('the command transport is not available yet');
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
