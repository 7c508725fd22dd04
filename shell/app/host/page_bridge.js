// Runs in every document of the main window before the page's own scripts, in the page's
// world. Defines the frozen global __QUILLORN_HOST__. It holds no secret: the invoke key
// lives only in the channel relay's world. The built-ins it needs are taken now, so that
// nothing a later script replaces can read or redirect the calls.
(() => {
  const doc = document;
  const addListener = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const HostEvent = CustomEvent;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const HostPromise = Promise;
  const HostError = Error;
  const HostMap = Map;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const closest = Element.prototype.closest;

  let nextCallId = 1;
  const pending = new HostMap();
  const handlers = new HostMap();

  addListener.call(doc, 'quillorn:host-reply', (event) => {
    let reply;
    try {
      reply = parse(event.detail);
    } catch {
      return;
    }
    const call = mapGet.call(pending, reply && reply.id);
    if (!call) return;
    mapDelete.call(pending, reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(new HostError(reply.error));
  });

  addListener.call(doc, 'quillorn:host-event', (event) => {
    let message;
    try {
      message = parse(event.detail);
    } catch {
      return;
    }
    for (const id of message.listeners ?? []) {
      const handler = mapGet.call(handlers, id);
      if (handler) handler(freeze({ event: message.event, id, payload: message.payload }));
    }
  });

  const invoke = (command, args = {}) =>
    new HostPromise((resolve, reject) => {
      const id = nextCallId++;
      mapSet.call(pending, id, { resolve, reject });
      const detail = stringify({ id, command: String(command), args });
      dispatch.call(doc, new HostEvent('quillorn:host-call', { detail }));
    });

  // Resolves to a function that stops listening.
  const listen = async (event, handler) => {
    const id = await invoke('event.listen', { event });
    mapSet.call(handlers, id, handler);
    return async () => {
      mapDelete.call(handlers, id);
      await invoke('event.unlisten', { event, id });
    };
  };
  const emit = (event, payload = null) => invoke('event.emit', { event, payload });
  const emitTo = (target, event, payload = null) => invoke('event.emit_to', { target, event, payload });

  const openStore = (rid, path) =>
    freeze({
      rid,
      path,
      set: (key, value) => invoke('store.set', { rid, key, value: value === undefined ? null : value }),
      get: async (key) => {
        const found = await invoke('store.get', { rid, key });
        return found.exists ? found.value : undefined;
      },
      has: (key) => invoke('store.has', { rid, key }),
      delete: (key) => invoke('store.delete', { rid, key }),
      clear: () => invoke('store.clear', { rid }),
      reset: () => invoke('store.reset', { rid }),
      keys: () => invoke('store.keys', { rid }),
      values: () => invoke('store.values', { rid }),
      entries: () => invoke('store.entries', { rid }),
      length: () => invoke('store.length', { rid }),
      reload: () => invoke('store.reload', { rid }),
      save: () => invoke('store.save', { rid }),
      close: () => invoke('resource.close', { rid }),
      onChange: (handler) =>
        listen('store:change', ({ payload }) => {
          if (payload.path === path) handler(payload.key, payload.value, payload.exists);
        }),
    });

  // options: defaults, autoSave (false, true or milliseconds), serializer ("json-pretty"
  // or "json-compact"), createNew, overrideDefaults.
  const store = freeze({
    load: async (path, options = {}) => {
      const opened = await invoke('store.load', { ...options, path });
      return openStore(opened.rid, opened.path);
    },
    get: async (path) => {
      const opened = await invoke('store.get_store', { path });
      return opened === null ? null : openStore(opened.rid, opened.path);
    },
  });

  // The session token, kept by the shell protected at rest. Whether one is stored is also
  // in __QUILLORN_HOST_STATE__ (set before the page's scripts run), without a call.
  const sessionToken = freeze({
    get: () => invoke('session_token.get'),
    set: (token) => invoke('session_token.set', { token: String(token) }),
    clear: () => invoke('session_token.clear'),
  });

  // A double click on an element marked as a drag region maximises or restores the
  // window, as a title bar does.
  addListener.call(doc, 'dblclick', (event) => {
    const target = event.target;
    if (target instanceof Element && closest.call(target, '[data-quillorn-drag-region]')) {
      invoke('window.toggle_maximize_from_drag_region').catch(() => {});
    }
  }, true);

  defineProperty(window, '__QUILLORN_HOST__', {
    value: freeze({ invoke, listen, emit, emitTo, store, sessionToken }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
