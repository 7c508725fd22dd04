/*
 * Keeps the listeners by id and turns an emitted event into messages for the windows that listen.
 * Both kinds of emit share one delivery function, which groups the matching listeners by window,
 * so a window gets a single message however many of its listeners match.
 */
#include "event_hub.h"

#include <vector>

namespace quillorn {

bool EventHub::is_valid_event_name(std::string_view name)
{
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name) {
        // Plain ASCII ranges do not depend on the locale, and they refuse the bytes of multi-byte
        // UTF-8 characters.
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

std::int64_t EventHub::listen(std::string event, std::string window_label)
{
    // Ids count up from 1 and are not reused, so a late unlisten cannot remove a newer listener.
    std::int64_t id = m_next_id++;
    m_listeners.emplace(id, Listener { std::move(event), std::move(window_label) });
    return id;
}

bool EventHub::unlisten(std::string_view event, std::int64_t id)
{
    auto found = m_listeners.find(id);
    // An id paired with the wrong event name counts as not found, and the listener stays.
    if (found == m_listeners.end() || found->second.event != event)
        return false;
    m_listeners.erase(found);
    return true;
}

std::size_t EventHub::emit(std::string_view event, const Json& payload)
{
    return deliver(event, payload, nullptr);
}

std::size_t EventHub::emit_to(std::string_view target, std::string_view event, const Json& payload)
{
    return deliver(event, payload, &target);
}

void EventHub::forget_window(std::string_view window_label)
{
    std::erase_if(m_listeners, [&](const auto& entry) { return entry.second.window_label == window_label; });
}

std::size_t EventHub::deliver(std::string_view event, const Json& payload, const std::string_view* only_window)
{
    // One message per window, naming its listeners of this event.
    std::map<std::string, std::vector<std::int64_t>, std::less<>> by_window;
    for (const auto& [id, listener] : m_listeners) {
        if (listener.event == event && (!only_window || listener.window_label == *only_window))
            by_window[listener.window_label].push_back(id);
    }
    std::size_t reached = 0;
    for (const auto& [window_label, ids] : by_window) {
        // Counted even when no delivery function is set: the result says how many listeners
        // matched, not that a message arrived.
        reached += ids.size();
        if (m_deliver) {
            Json message { { "event", std::string(event) }, { "listeners", ids }, { "payload", payload } };
            // By default dump throws on invalid UTF-8; here such bytes are replaced, so a bad
            // payload still goes out.
            m_deliver(window_label, message.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    return reached;
}

} // namespace quillorn
