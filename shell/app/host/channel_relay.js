// Runs in the host channel's own world, which page scripts cannot reach, after the
// platform's postToHost() and the constant invokeKey. Adds the key to each call of the
// page's bridge and carries host events back into the page.
const postCall = (event) => {
  let call;
  try {
    call = JSON.parse(event.detail);
  } catch {
    return;
  }
  if (!call || typeof call.id !== 'number') return;
  const reply = (outcome) =>
    document.dispatchEvent(new CustomEvent('quillorn:host-reply', { detail: JSON.stringify({ id: call.id, ...outcome }) }));
  postToHost(JSON.stringify({ key: invokeKey, command: String(call.command), args: call.args ?? null })).then(
    (value) => reply({ ok: true, value: JSON.parse(value) }),
    (error) => reply({ ok: false, error: String((error && error.message) || error) }),
  );
};
document.addEventListener('quillorn:host-call', postCall);
globalThis.receiveFromHost = (message) =>
  document.dispatchEvent(new CustomEvent('quillorn:host-event', { detail: message }));
