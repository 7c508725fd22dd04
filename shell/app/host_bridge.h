#pragma once

// The host bridge of the main window: the global object pages call, the relay that
// carries their calls to the host with this run's invoke key, and the host's answer.

#include "result.h"

#include <string>
#include <string_view>

namespace quillorn {

class HostBridge {
public:
    HostBridge(std::string invoke_key, std::string app_origin);

    // Runs in the page's own world before its scripts: defines the frozen global
    // `__QUILLORN_HOST__` with `invoke(command, args) -> Promise`.
    [[nodiscard]] std::string page_script() const;

    // Runs in the channel's own world, out of the page's reach: adds the invoke key to
    // each call and hands it to the host. The key never enters the page's world.
    [[nodiscard]] std::string relay_script() const;

    // Answers one call. Only documents of the application's origin that present this
    // run's key are heard at all; the program defines no host command of its own yet,
    // so every command they name is refused as not found.
    [[nodiscard]] Result<std::string> handle_call(std::string_view origin, std::string_view message) const;

private:
    std::string m_invoke_key;
    std::string m_app_origin;
};

} // namespace quillorn
