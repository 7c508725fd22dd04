#pragma once

// The user's own folders, as the system names them: where applications keep what they
// store for the user, and the base folders the host's path service offers the page.

#include "result.h"

#include <filesystem>

namespace quillorn::platform {

struct UserFolders {
    std::filesystem::path home;
    std::filesystem::path data;       // what applications keep for the user; on Windows it
                                      // roams with the profile (the roaming application data)
    std::filesystem::path local_data; // kept on this machine only (Windows' local
                                      // application data); the same as data on Linux
    std::filesystem::path config;
    std::filesystem::path cache;
    std::filesystem::path temp;
};

// Fails when the system cannot say where they are (no home folder on Linux, no known
// folder on Windows).
[[nodiscard]] Result<UserFolders> user_folders();

} // namespace quillorn::platform
