// Shell module: `shellBridge.shell`: opening addresses with the desktop's
// handler and running programs. It also sends links that open in a new
// window (target "_blank") to web pages, mail addresses or telephone numbers
// to the desktop, because the shell opens no second browser window.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'shell')) {
    return;
  }
  const invoke = bridge.core.invoke;

  // Opens `path` (an address or a file) with the desktop's default handler,
  // or with the program named by `openWith`.
  function open(path, openWith) {
    return invoke('plugin:shell|open', { path: String(path), with: openWith });
  }

  // A program to run: execute() resolves to its exit status and output;
  // spawn() starts it and reports its output to `onEvent`.
  class Command {
    constructor(program, args = [], options = {}) {
      this.program = program;
      this.args = typeof args === 'string' ? [args] : args;
      this.options = options;
    }

    static create(program, args, options) {
      return new Command(program, args, options);
    }

    execute() {
      return invoke('plugin:shell|execute', {
        program: this.program,
        args: this.args,
        options: this.options,
      });
    }

    async spawn(onEvent) {
      const callbackId = bridge.core.transformCallback(onEvent, false);
      const pid = await invoke('plugin:shell|spawn', {
        program: this.program,
        args: this.args,
        options: this.options,
        onEvent: callbackId,
      });
      return Object.freeze({
        pid,
        write: (data) => invoke('plugin:shell|stdin_write', { pid, buffer: data }),
        kill: () => invoke('plugin:shell|kill', { cmd: 'killChild', pid }),
      });
    }
  }

  const shell = Object.freeze({ open, Command });

  try {
    Object.defineProperty(bridge, 'shell', {
      value: shell,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
    return;
  }

  const EXTERNAL = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) {
      return;
    }
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || anchor.target !== '_blank' || !anchor.href) {
      return;
    }
    let url;
    try {
      url = new URL(anchor.href);
    } catch (_) {
      return;
    }
    if (!EXTERNAL.has(url.protocol)) {
      return;
    }
    event.preventDefault();
    open(url.href).catch(console.error);
  });
})();
