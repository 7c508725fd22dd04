/*
 * Asks Windows for the profile, roaming, local and temporary folders and gathers them into one
 * UserFolders. Each lookup yields a path or an Error, and a single failure fails the whole call.
 */
#include "user_folders.h"

#include "win32_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace quillorn::platform {

namespace {

Result<std::filesystem::path> known_folder(const KNOWNFOLDERID& id, std::string_view name)
{
    PWSTR path = nullptr;
    HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
    if (FAILED(result)) {
        // The shell call wants its buffer freed even after a failure; CoTaskMemFree ignores null.
        CoTaskMemFree(path);
        return Error { "the user's " + std::string(name) + " folder cannot be found: " + win32::error_text(static_cast<unsigned long>(result)) };
    }
    std::filesystem::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

Result<std::filesystem::path> temporary_folder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // Zero means failure; a path too long for the buffer returns the size needed, which exceeds
    // MAX_PATH.
    if (length == 0 || length > MAX_PATH)
        return Error { "the temporary folder cannot be found: " + win32::error_text(GetLastError()) };
    return std::filesystem::path(std::wstring(buffer, length));
}

} // namespace

// Configuration roams with the user like the data does; caches stay on the machine.
Result<UserFolders> user_folders()
{
    auto home = known_folder(FOLDERID_Profile, "profile");
    auto roaming = known_folder(FOLDERID_RoamingAppData, "roaming application data");
    auto local = known_folder(FOLDERID_LocalAppData, "local application data");
    auto temp = temporary_folder();
    // With several failures, the first in this order is reported.
    for (const auto* failed : { &home, &roaming, &local, &temp }) {
        if (!*failed)
            return Error { failed->error() };
    }
    return UserFolders {
        .home = *home,
        .data = *roaming,
        .local_data = *local,
        .config = *roaming,
        .cache = *local,
        .temp = temp->lexically_normal().parent_path(),
    };
}

} // namespace quillorn::platform
