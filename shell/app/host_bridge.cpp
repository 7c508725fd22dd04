/*
 * Carries calls from a page to the host through two scripts and a check. invoke() numbers a call
 * and dispatches it as an event; the relay adds the key, posts the call and dispatches the outcome
 * with the same id. handle_call() tests the origin, the form, the key and the command name in that
 * order, and each path through it ends in an error.
 */
#include "host_bridge.h"

#include <nlohmann/json.hpp>

namespace quillorn {

HostBridge::HostBridge(std::string invoke_key, std::string app_origin)
    : m_invoke_key(std::move(invoke_key))
    , m_app_origin(std::move(app_origin))
{
}

// pending maps an id to its promise. The entry is removed before settling, so a second reply with
// the same id is ignored. The event names must match those in relay_script().
std::string HostBridge::page_script() const
{
    return R"JS((() => {
  let nextId = 1;
  const pending = new Map();
  document.addEventListener('quillorn:host-reply', (event) => {
    let reply;
    try { reply = JSON.parse(event.detail); } catch { return; }
    const call = pending.get(reply && reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value); else call.reject(new Error(reply.error));
  });
  const invoke = (command, args = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('quillorn:host-call', { detail: JSON.stringify({ id, command: String(command), args }) }));
  });
  Object.defineProperty(window, '__QUILLORN_HOST__', { value: Object.freeze({ invoke }), enumerable: false });
})();)JS";
}

std::string HostBridge::relay_script() const
{
    // dump() turns the key into a quoted and escaped literal, so no character in it can break the
    // script.
    return "const invokeKey = " + nlohmann::json(m_invoke_key).dump() + ";\n" + R"JS(
document.addEventListener('quillorn:host-call', (event) => {
  let call;
  try { call = JSON.parse(event.detail); } catch { return; }
  if (!call || typeof call.id !== 'number') return;
  const reply = (outcome) => document.dispatchEvent(
    new CustomEvent('quillorn:host-reply', { detail: JSON.stringify({ id: call.id, ...outcome }) }));
  postToHost(JSON.stringify({ key: invokeKey, command: String(call.command), args: call.args ?? null }))
    .then((value) => reply({ ok: true, value: JSON.parse(value) }),
          (error) => reply({ ok: false, error: String((error && error.message) || error) }));
});
)JS";
}

Result<std::string> HostBridge::handle_call(std::string_view origin, std::string_view message) const
{
    if (origin != m_app_origin)
        return Error { "host calls are accepted only from " + m_app_origin };

    // The false turns exceptions off: malformed text gives a discarded value, tested next.
    auto call = nlohmann::json::parse(message, nullptr, false);
    if (call.is_discarded() || !call.is_object())
        return Error { "a host call must be a JSON object" };
    auto key = call.find("key");
    if (key == call.end() || !key->is_string() || key->get<std::string>() != m_invoke_key)
        return Error { "invalid invoke key" };
    auto command = call.find("command");
    if (command == call.end() || !command->is_string())
        return Error { "a host call must name its command" };
    return Error { "command " + command->get<std::string>() + " not found" };
}

} // namespace quillorn
