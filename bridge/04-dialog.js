// Dialog module: `shellBridge.dialog`. It also replaces the page's
// `window.alert` and `window.confirm` with the shell's dialogs.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'dialog')) {
    return;
  }
  const invoke = bridge.core.invoke;

  // One message command serves all three kinds of message dialog; `buttons`
  // says which answers the user can give ("Ok", "OkCancel" or "YesNo") and
  // the command answers true for "Ok" or "Yes".
  function messageArgs(message, options, buttons) {
    const opts = typeof options === 'string' ? { title: options } : options || {};
    return {
      message: String(message),
      title: opts.title,
      kind: opts.kind,
      buttons,
      okLabel: opts.okLabel,
      cancelLabel: opts.cancelLabel,
    };
  }

  const dialog = Object.freeze({
    message: (message, options) => invoke('plugin:dialog|message', messageArgs(message, options, 'Ok')),
    ask: (message, options) =>
      invoke('plugin:dialog|message', messageArgs(message, options, 'YesNo')).then(Boolean),
    confirm: (message, options) =>
      invoke('plugin:dialog|message', messageArgs(message, options, 'OkCancel')).then(Boolean),
    // Resolve to the chosen path(s), or null when the user cancels.
    open: (options = {}) => invoke('plugin:dialog|open', { options }),
    save: (options = {}) => invoke('plugin:dialog|save', { options }),
  });

  try {
    Object.defineProperty(bridge, 'dialog', {
      value: dialog,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
    return;
  }

  // The page's message box becomes the shell's message dialog. The call
  // returns at once, as the native dialog is shown asynchronously.
  window.alert = function alert(message) {
    const text = arguments.length === 0 ? '' : `${message}`;
    invoke('plugin:dialog|message', { message: text }).catch(console.error);
  };

  // The page's confirmation box asks the shell's "confirm" command and
  // answers with a promise; callers must await it to learn the choice.
  window.confirm = async function confirm(message) {
    const text = arguments.length === 0 ? '' : `${message}`;
    return invoke('plugin:dialog|confirm', { message: text });
  };
})();
