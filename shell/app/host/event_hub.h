#pragma once

// Who listens to which event. Listeners live in a window's page; events reach them
// through the deliver function, one message per event naming the listeners it is for.

#include "command_registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quillorn {

class EventHub {
public:
    // deliver(window_label, message) hands a message to that window's page.
    using Deliver = std::function<void(std::string_view window_label, const std::string& message)>;

    void set_delivery(Deliver deliver) { m_deliver = std::move(deliver); }

    // Event names: letters, digits and "-", "/", ":", "_"; at most 200 characters.
    [[nodiscard]] static bool is_valid_event_name(std::string_view);

    std::int64_t listen(std::string event, std::string window_label);
    bool unlisten(std::string_view event, std::int64_t id);

    // To every listener of the event, or only those in the window labelled target.
    // Returns how many listeners it reached.
    std::size_t emit(std::string_view event, const Json& payload);
    std::size_t emit_to(std::string_view target, std::string_view event, const Json& payload);

    // The page of a window was replaced: its listeners are gone with it.
    void forget_window(std::string_view window_label);

    [[nodiscard]] std::size_t listener_count() const { return m_listeners.size(); }

private:
    struct Listener {
        std::string event;
        std::string window_label;
    };
    std::size_t deliver(std::string_view event, const Json& payload, const std::string_view* only_window);

    std::map<std::int64_t, Listener> m_listeners;
    std::int64_t m_next_id { 1 };
    Deliver m_deliver;
};

} // namespace quillorn
