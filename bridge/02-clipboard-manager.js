// Clipboard module: `shellBridge.clipboardManager`.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'clipboardManager')) {
    return;
  }
  const invoke = bridge.core.invoke;

  const clipboardManager = Object.freeze({
    writeText: (text, options) =>
      invoke('plugin:clipboard-manager|write_text', { text, label: options?.label }),
    readText: () => invoke('plugin:clipboard-manager|read_text'),
    writeHtml: (html, altText) => invoke('plugin:clipboard-manager|write_html', { html, altText }),
    writeImage: (image) => invoke('plugin:clipboard-manager|write_image', { image }),
    readImage: () => invoke('plugin:clipboard-manager|read_image'),
    clear: () => invoke('plugin:clipboard-manager|clear'),
  });

  try {
    Object.defineProperty(bridge, 'clipboardManager', {
      value: clipboardManager,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
  }
})();
