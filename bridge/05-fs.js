// File-system module: `shellBridge.fs`. Every function sends one command of
// the shell's fs module; paths are texts, optionally relative to one of the
// base directories (options.baseDir). Binary data travels as lists of bytes.
(function () {
  'use strict';

  const bridge = window.shellBridge;
  if (!bridge || !bridge.core || Object.prototype.hasOwnProperty.call(bridge, 'fs')) {
    return;
  }
  const invoke = bridge.core.invoke;

  // The base directories a relative path may be resolved against.
  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });

  function pathText(path) {
    if (path instanceof URL) {
      return path.toString();
    }
    return String(path);
  }

  function toBytes(data) {
    if (data instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(data));
    }
    if (ArrayBuffer.isView(data)) {
      return Array.from(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    }
    return Array.from(data);
  }

  function call(command, args) {
    return invoke(`plugin:fs|${command}`, args);
  }

  async function readFile(path, options) {
    const bytes = await call('read_file', { path: pathText(path), options });
    return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
  }

  // Resolves to an async iterator over the lines of a text file.
  async function readTextFileLines(path, options) {
    const rid = await call('read_text_file_lines', { path: pathText(path), options });
    return {
      [Symbol.asyncIterator]() {
        return this;
      },
      async next() {
        const line = await call('read_text_file_lines_next', { rid });
        return line === null ? { done: true, value: undefined } : { done: false, value: line };
      },
    };
  }

  // Watches paths for changes; `callback` receives each change event.
  // Resolves to a function that stops watching.
  async function watch(paths, callback, options = {}) {
    const list = (Array.isArray(paths) ? paths : [paths]).map(pathText);
    const onEvent = bridge.core.transformCallback(callback, false);
    let rid;
    try {
      rid = await call('watch', { paths: list, options, onEvent });
    } catch (error) {
      bridge.core.unregisterCallback(onEvent);
      throw error;
    }
    let stopped = false;
    return function unwatch() {
      if (stopped) {
        return Promise.resolve();
      }
      stopped = true;
      bridge.core.unregisterCallback(onEvent);
      return call('unwatch', { rid });
    };
  }

  const fs = Object.freeze({
    BaseDirectory,
    readTextFile: (path, options) => call('read_text_file', { path: pathText(path), options }),
    readTextFileLines,
    readFile,
    writeTextFile: (path, data, options) =>
      call('write_text_file', { path: pathText(path), data: String(data), options }),
    writeFile: (path, data, options) =>
      call('write_file', { path: pathText(path), data: toBytes(data), options }),
    readDir: (path, options) => call('read_dir', { path: pathText(path), options }),
    mkdir: (path, options) => call('mkdir', { path: pathText(path), options }),
    create: (path, options) => call('create', { path: pathText(path), options }),
    copyFile: (fromPath, toPath, options) =>
      call('copy_file', { fromPath: pathText(fromPath), toPath: pathText(toPath), options }),
    remove: (path, options) => call('remove', { path: pathText(path), options }),
    rename: (oldPath, newPath, options) =>
      call('rename', { oldPath: pathText(oldPath), newPath: pathText(newPath), options }),
    truncate: (path, len, options) => call('truncate', { path: pathText(path), len, options }),
    exists: (path, options) => call('exists', { path: pathText(path), options }),
    stat: (path, options) => call('stat', { path: pathText(path), options }),
    lstat: (path, options) => call('lstat', { path: pathText(path), options }),
    size: (path) => call('size', { path: pathText(path) }),
    watch,
  });

  try {
    Object.defineProperty(bridge, 'fs', {
      value: fs,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  } catch (_) {
    // A page that froze shellBridge keeps it as it is.
  }
})();
