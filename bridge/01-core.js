// The core bridge: defines `window.shellBridge` with `core` (command calls),
// `event` (native events) and `app` (the application's identity), all built
// on `window.shellInternals`.
(function () {
  'use strict';

  const internals = window.shellInternals;
  if (!internals || Object.prototype.hasOwnProperty.call(window, 'shellBridge')) {
    return;
  }

  // The core members are fixed but listed; the service modules add theirs
  // as hidden members.
  function define(target, name, value) {
    Object.defineProperty(target, name, {
      value,
      writable: false,
      configurable: false,
      enumerable: true,
    });
  }

  // core: command invocation and callbacks.

  function invoke(command, args = {}) {
    return internals.invoke(command, args);
  }

  function transformCallback(fn, once = false) {
    return internals.transformCallback(fn, once);
  }

  function unregisterCallback(id) {
    internals.unregisterCallback(id);
  }

  const core = Object.freeze({ invoke, transformCallback, unregisterCallback });

  // event: native events. A handler receives the event object; its `payload`
  // member carries the event's data.

  const TARGET_ANY = Object.freeze({ kind: 'Any' });

  function normaliseTarget(target) {
    if (target === undefined) {
      return TARGET_ANY;
    }
    if (typeof target === 'string') {
      return { kind: 'AnyLabel', label: target };
    }
    return target;
  }

  // Starts listening; resolves to a function that stops it. Stopping twice
  // asks the shell only once.
  async function listen(event, handler, options = {}) {
    const handlerId = internals.transformCallback(handler, false);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', {
        event,
        target: normaliseTarget(options.target),
        handler: handlerId,
      });
    } catch (error) {
      internals.unregisterCallback(handlerId);
      throw error;
    }
    let stopped = false;
    return function unlisten() {
      if (stopped) {
        return Promise.resolve();
      }
      stopped = true;
      internals.unregisterCallback(handlerId);
      return invoke('plugin:event|unlisten', { event, eventId });
    };
  }

  // Like listen, but stops after the first event.
  async function once(event, handler, options = {}) {
    let stop = null;
    let fired = false;
    stop = await listen(
      event,
      (payload) => {
        if (fired) {
          return;
        }
        fired = true;
        if (stop) {
          stop().catch(console.error);
        }
        handler(payload);
      },
      options,
    );
    if (fired) {
      stop().catch(console.error);
    }
    return stop;
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: normaliseTarget(target), event, payload });
  }

  const eventApi = Object.freeze({ listen, once, emit, emitTo });

  // app: the application's name, version and identifier.

  const app = Object.freeze({
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
  });

  const bridge = {};
  define(bridge, 'core', core);
  define(bridge, 'event', eventApi);
  define(bridge, 'app', app);

  Object.defineProperty(window, 'shellBridge', {
    value: bridge,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
