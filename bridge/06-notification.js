// Notification module: `shellBridge.notification`.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'notification')) {
    return;
  }
  const invoke = bridge.core.invoke;

  function call(command, args) {
    return invoke(`plugin:notification|${command}`, args);
  }

  // Resolves to true when the user allows notifications.
  function isPermissionGranted() {
    return call('is_permission_granted');
  }

  // Resolves to "granted", "denied" or "default".
  function requestPermission() {
    return call('request_permission');
  }

  // Shows a notification. A bare text is its title; the shell gives a
  // notification without a title the application's name.
  function sendNotification(options) {
    const opts = typeof options === 'string' ? { title: options } : { ...options };
    return call('notify', { options: opts });
  }

  const notification = Object.freeze({
    isPermissionGranted,
    requestPermission,
    sendNotification,
    registerActionTypes: (types) => call('register_action_types', { types }),
    pending: () => call('get_pending'),
    active: () => call('get_active'),
    cancel: (notifications) => call('cancel', { notifications }),
    removeActive: (notifications) => call('remove_active', { notifications }),
    createChannel: (channel) => call('create_channel', { ...channel }),
    removeChannel: (id) => call('delete_channel', { id }),
    channels: () => call('list_channels'),
    // Resolves to a function that stops listening.
    onNotificationReceived: (handler) =>
      bridge.event.listen('notification', (event) => handler(event.payload)),
    onAction: (handler) => bridge.event.listen('actionPerformed', (event) => handler(event.payload)),
  });

  try {
    Object.defineProperty(bridge, 'notification', {
      value: notification,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
  }
})();
