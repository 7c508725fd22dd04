#pragma once

// Running a task later on the event loop's thread (the store's automatic save). An
// interface so the store service can be tested with a clock of the test's own.

#include <chrono>
#include <cstdint>
#include <functional>

namespace quillorn {

class DelayedTasks {
public:
    using TaskId = std::uint64_t;
    virtual ~DelayedTasks() = default;
    virtual TaskId run_after(std::chrono::milliseconds, std::function<void()>) = 0;
    virtual void cancel(TaskId) = 0;
};

} // namespace quillorn
