#pragma once

// The desktop's event loop, owned by the start-up thread for the whole run.

#include "result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillorn::platform {

class EventLoop {
public:
    // Connects to the display; fails when there is none to connect to. The names are
    // what the desktop shows for the application (window class, task switcher).
    [[nodiscard]] static Result<std::unique_ptr<EventLoop>> create(std::string_view program_name, std::string_view display_name);

    // Sets the process's locale from the environment, as create() would otherwise do.
    // Changing the locale is unsafe beside other threads, so a program that starts
    // threads before create() calls this first.
    static void adopt_locale_from_environment();
    ~EventLoop();

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls when_ready once from inside the running loop, then runs until quit(). A
    // request from the system to end the program (SIGTERM or SIGINT here; a console
    // control or session-end message on Windows) also ends it, as quit() would, so the
    // program ends as when its window is closed: exit steps run, status 0.
    void run(std::function<void()> when_ready);
    void quit();

    // Windows may end the process as soon as the session-end message is answered, before
    // run() returns, so the steps that follow run() are also handed over here; the window
    // calls end_session() from that message, which runs them once and quits. Where the
    // loop itself is told to end (signals), run() returns as usual and these go unused.
    void on_session_end(std::function<void()> exit_steps);
    void end_session();

    // Runs task once, after delay, on the loop's thread, unless cancelled first.
    using TaskId = std::uint64_t;
    TaskId run_after(std::chrono::milliseconds delay, std::function<void()> task);
    void cancel(TaskId);

private:
    EventLoop() = default;
};

} // namespace quillorn::platform
