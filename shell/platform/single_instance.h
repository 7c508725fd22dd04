#pragma once

// One running app per data folder. Two processes on one profile would each hold their
// own copy of the stored records and overwrite each other's.

#include "result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quillorn::platform {

class SingleInstance {
public:
    enum class Role {
        Primary,        // this process owns the profile now
        AlreadyRunning, // another process owns it; see message()
    };

    // Claims the profile in `data_folder`: on the session bus where there is one, under a
    // name made of `application_id` and the folder (so a later start on the same profile
    // can ask this process to show its window, and another profile runs beside it), and
    // always with a lock file in the folder, which holds across buses and without one.
    [[nodiscard]] static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& data_folder, const std::string& application_id);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    [[nodiscard]] Role role() const { return m_role; }
    // For AlreadyRunning: what the student is told.
    [[nodiscard]] const std::string& message() const { return m_message; }

    // Primary only: called on the event loop's thread each time a later start asks for
    // the window.
    void on_activation(std::function<void()>);

    struct Backend;

private:
    SingleInstance() = default;
    Role m_role { Role::Primary };
    std::string m_message;
    std::unique_ptr<Backend> m_backend;
};

} // namespace quillorn::platform
