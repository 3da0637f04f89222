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

  // Calls travel to the shell's relay, which lives in an isolated script world
  // (it alone can reach the shell and knows the invoke key), as events on a
  // node that is in no document. Only this script and the relay ever hold that
  // node, so no page script can listen in, answer in the relay's place or stop
  // a call. Every built-in the channel uses is taken now, before any page
  // script runs, and called without looking anything up on a prototype later.
  const uncurry = Function.prototype.call.bind(Function.prototype.bind, Function.prototype.call);
  const getter = (proto, name) => uncurry(Object.getOwnPropertyDescriptor(proto, name).get);
  const listen = uncurry(EventTarget.prototype.addEventListener);
  const unlisten = uncurry(EventTarget.prototype.removeEventListener);
  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const cancel = uncurry(Event.prototype.preventDefault);
  const targetOf = getter(Event.prototype, 'target');
  const detailOf = getter(CustomEvent.prototype, 'detail');
  const createElement = uncurry(Document.prototype.createElement);
  const append = uncurry(Node.prototype.appendChild);
  const remove = uncurry(Element.prototype.remove);
  const Custom = CustomEvent;
  const PromiseOf = Promise;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const toNumber = Number;
  const toText = String;
  const errorText = (error) => toText(error && error.message !== undefined ? error.message : error);
  const isView = ArrayBuffer.isView;
  const Buffer = ArrayBuffer;
  const Bytes = Uint8Array;
  const subarray = uncurry(Uint8Array.prototype.subarray);
  const bufferOf = getter(Object.getPrototypeOf(Uint8Array.prototype), 'buffer');
  const offsetOf = getter(Object.getPrototypeOf(Uint8Array.prototype), 'byteOffset');
  const lengthOf = getter(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength');
  const nativeBase64 = Uint8Array.prototype.toBase64;
  const mathCeil = Math.ceil;
  const fromCharCodes = uncurry(Function.prototype.apply).bind(null, String.fromCharCode, null);
  const base64Of = btoa.bind(window);

  const HELLO = 'shell:bridge-hello';
  const REQUEST = 'request';
  const ANSWER = 'answer';
  // Event options without a prototype: the constructor reads only what is here.
  const helloOptions = { __proto__: null, cancelable: true };

  // The relay and this script meet once, at document start, whichever runs
  // first: each greets with a node of its own, and if nobody hears it, waits
  // for the other's greeting. The one that hears keeps the greeter's node and
  // cancels the greeting, which tells the greeter that its node is the channel.
  // (Should the relay never come, a page script could greet instead; it would
  // then only talk to itself.)
  let channel = null;
  const greeting = createElement(document, 'span');
  append(document.documentElement || document, greeting);
  const heard = !dispatch(greeting, new Custom(HELLO, helloOptions));
  remove(greeting);
  if (heard) {
    connect(greeting);
  } else {
    listen(document, HELLO, function onHello(event) {
      unlisten(document, HELLO, onHello, true);
      cancel(event);
      connect(targetOf(event));
    }, true);
  }

  // Pending calls by id, in an object without a prototype so that no page
  // script's accessor ever runs on a lookup.
  const pending = { __proto__: null };
  let nextInvokeId = 1;

  function settle(id, text) {
    const entry = pending[id];
    if (entry === undefined) return;
    // The ticket of an admitted large call, or the shell asking for its next piece.
    if (entry.next !== null && (text === '' || text[0] === '#')) {
      try {
        entry.next(text);
      } catch (error) {
        delete pending[id];
        entry.reject(errorText(error));
      }
      return;
    }
    delete pending[id];
    let answer;
    try {
      answer = parse(text);
    } catch (error) {
      entry.reject(toText(error));
      return;
    }
    if (answer !== null && answer.ok === true) {
      entry.resolve(answer.value);
    } else {
      entry.reject(answer !== null && typeof answer.error === 'string' ? answer.error : 'malformed answer');
    }
  }

  function connect(node) {
    channel = node;
    listen(channel, ANSWER, function (event) {
      const detail = detailOf(event);
      if (typeof detail !== 'string') return;
      const cut = indexOf(detail, '\n');
      settle(toNumber(slice(detail, 0, cut)), slice(detail, cut + 1));
    });
  }

  // Raw bytes travel as "b" followed by their base64 text: one character per
  // six bits, decoded by the shell straight into a byte buffer.
  const base64 = nativeBase64 !== undefined ? uncurry(nativeBase64) : function (bytes) {
    const length = lengthOf(bytes);
    let binary = '';
    for (let at = 0; at < length; at += 0x8000) {
      binary += fromCharCodes(subarray(bytes, at, at + 0x8000));
    }
    return base64Of(binary);
  };

  // Larger calls are first announced without their arguments ("?" and their
  // length): the shell judges the call, and only an admitted one, given a
  // ticket ("#" and a number), pays for encoding and sending them, in pieces
  // of about a megabyte that the shell asks for one by one (an empty reply).
  const ANNOUNCE_ABOVE = 1 << 20;
  const PIECE_CHARS = 1 << 20;
  const PIECE_BYTES = (PIECE_CHARS / 4) * 3;

  // A call's arguments as they travel: a JSON text, or raw bytes that are
  // encoded only when sent. `length` is the length of the whole text,
  // `piece(i)` its i-th piece of `count`.
  function argumentsOf(args) {
    let bytes = null;
    if (args instanceof Buffer) {
      bytes = new Bytes(args);
    } else if (isView(args)) {
      bytes = new Bytes(bufferOf(args), offsetOf(args), lengthOf(args));
    } else if (typeof args === 'function' || typeof args === 'symbol') {
      throw new TypeError('the arguments are neither an object nor raw bytes');
    }
    if (bytes !== null) {
      const size = lengthOf(bytes);
      return {
        __proto__: null,
        length: 1 + 4 * mathCeil(size / 3),
        text: () => 'b' + base64(bytes),
        count: mathCeil(size / PIECE_BYTES),
        piece: (i) => (i === 0 ? 'b' : '') + base64(subarray(bytes, i * PIECE_BYTES, (i + 1) * PIECE_BYTES)),
      };
    }
    const json = stringify(args);
    const text = json === undefined ? '' : json;
    return {
      __proto__: null,
      length: text.length,
      text: () => text,
      count: mathCeil(text.length / PIECE_CHARS),
      piece: (i) => slice(text, i * PIECE_CHARS, (i + 1) * PIECE_CHARS),
    };
  }

  function send(id, text) {
    dispatch(channel, new Custom(REQUEST, { __proto__: null, detail: id + '\n' + text }));
  }

  // Resolves with the command's JSON answer, rejects with its error text.
  // `args` is an object, or raw bytes (an ArrayBuffer or a typed array).
  function invoke(command, args = {}) {
    return new PromiseOf(function (resolve, reject) {
      let name;
      let travelling;
      try {
        const json = stringify(command);
        name = json === undefined ? '' : json;
        travelling = argumentsOf(args);
      } catch (error) {
        reject(errorText(error));
        return;
      }
      if (channel === null) {
        reject('the bridge is not available in this document');
        return;
      }
      const id = nextInvokeId++;
      const entry = { __proto__: null, resolve, reject, next: null };
      pending[id] = entry;
      if (name.length + travelling.length <= ANNOUNCE_ABOVE) {
        send(id, name + '\n' + travelling.text());
        return;
      }
      let ticket = null;
      let index = 0;
      entry.next = function (reply) {
        if (ticket === null) ticket = slice(reply, 1);
        if (index === travelling.count - 1) entry.next = null;
        send(id, '#' + ticket + '\n' + travelling.piece(index++));
      };
      // A name too long to be one is cut; the shell refuses it as such.
      send(id, (name.length > ANNOUNCE_ABOVE ? slice(name, 0, ANNOUNCE_ABOVE) : name) + '\n?' + travelling.length);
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
