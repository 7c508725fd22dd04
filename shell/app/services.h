#pragma once

// Host services registered at start. A service may give a start-up step, run once the
// main window exists, and an exit step, run after the event loop has ended.

#include "result.h"

#include <functional>
#include <string>
#include <vector>

namespace quillorn {

class Services {
public:
    using StartupStep = std::function<Result<bool>()>;
    using ExitStep = std::function<void()>;

    void add_startup_step(StartupStep step) { m_startup_steps.push_back(std::move(step)); }
    void add_exit_step(ExitStep step) { m_exit_steps.push_back(std::move(step)); }

    // Stops at the first failing step and passes its error on.
    [[nodiscard]] Result<bool> run_startup_steps() const
    {
        for (const auto& step : m_startup_steps) {
            if (auto done = step(); !done)
                return done;
        }
        return true;
    }

    void run_exit_steps() const
    {
        for (const auto& step : m_exit_steps)
            step();
    }

private:
    std::vector<StartupStep> m_startup_steps;
    std::vector<ExitStep> m_exit_steps;
};

} // namespace quillorn
