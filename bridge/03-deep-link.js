// Deep-link module: `shellBridge.deepLink`.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'deepLink')) {
    return;
  }
  const invoke = bridge.core.invoke;

  const deepLink = Object.freeze({
    getCurrent: () => invoke('plugin:deep-link|get_current'),
    isRegistered: (protocol) => invoke('plugin:deep-link|is_registered', { protocol }),
    register: (protocol) => invoke('plugin:deep-link|register', { protocol }),
    unregister: (protocol) => invoke('plugin:deep-link|unregister', { protocol }),
    // Calls `handler` with the list of addresses of each link that arrives
    // while the page runs; resolves to a function that stops listening.
    onOpenUrl: (handler) => bridge.event.listen('deep-link://new-url', (event) => handler(event.payload)),
  });

  try {
    Object.defineProperty(bridge, 'deepLink', {
      value: deepLink,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
  }
})();
