#pragma once

// The host bridge of the main window: the global object pages call, the relay that
// carries their calls to the host with this run's invoke key, and the checks every call
// passes before the command registry sees it.

#include "command_registry.h"
#include "result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// One call as the platform's channel delivered it. Everything but message is stamped by
// the channel itself, out of the page's reach.
struct IncomingCall {
    std::string_view origin;       // the calling document's origin
    bool from_main_frame { false };
    std::string_view window_label; // the window the channel belongs to
    std::string_view message;      // {"key": ..., "command": ..., "args": ...}
};

class HostBridge {
public:
    HostBridge(std::string invoke_key, const CommandRegistry&);

    // Runs in the page's own world before its scripts: the frozen global
    // `__QUILLORN_HOST__` (invoke, listen, emit, emitTo and the key-value store).
    [[nodiscard]] static std::string page_script();

    // Runs in the page's own world before its scripts, and is replaced when what it says
    // changes: the frozen global `__QUILLORN_HOST_STATE__` with `sessionTokenStored`,
    // true, false or null while not yet known. Never the token itself.
    [[nodiscard]] static std::string state_script(std::optional<bool> session_token_stored);

    // Runs in the channel's own world: adds the invoke key to each call and hands it to
    // the host. The key never enters the page's world.
    [[nodiscard]] std::string relay_script() const;

    // Answers one call through reply, called once on the event loop's thread: at once,
    // or later for a command that waits on a desktop service. Only the main frame of a
    // document of an origin the grant names, in a window it names, presenting this run's
    // key, reaches the registry; the grant then decides on the command.
    using Reply = std::function<void(Result<std::string>)>;
    void handle_call(const IncomingCall&, Reply reply) const;
    // The same for callers that need the answer at once: a command that answers later
    // is refused.
    [[nodiscard]] Result<std::string> handle_call(const IncomingCall&) const;

private:
    std::string m_invoke_key;
    const CommandRegistry& m_registry;
};

} // namespace quillorn
