#pragma once

// The desktop's event loop, owned by the start-up thread for the whole run.

#include "result.h"

#include <functional>
#include <memory>

namespace quillorn::platform {

class EventLoop {
public:
    // Connects to the display; fails when there is none to connect to.
    [[nodiscard]] static Result<std::unique_ptr<EventLoop>> create();
    ~EventLoop();

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls when_ready once from inside the running loop, then runs until quit().
    void run(std::function<void()> when_ready);
    void quit();

private:
    EventLoop() = default;
};

} // namespace quillorn::platform
