#include "data_folder.h"

#include "win32_text.h"

#include <windows.h>

namespace quillorn {

namespace {

// Only a real write proves the folder writable (a read-only share, a full disk, a
// folder redirected to a server that refuses).
Result<void> ensure_writable_folder(const std::filesystem::path& folder)
{
    if (auto created = create_data_folder(folder); !created)
        return created;

    auto probe = folder / (".write-probe-" + std::to_string(GetCurrentProcessId()));
    HANDLE file = CreateFileW(probe.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Error { "the data folder " + quoted_path(folder) + " is not writable: " + win32::error_text(GetLastError()) };
    DWORD written = 0;
    bool wrote = WriteFile(file, "x", 1, &written, nullptr) && written == 1;
    DWORD code = GetLastError();
    CloseHandle(file);
    if (!wrote)
        return Error { "the data folder " + quoted_path(folder) + " is not writable: " + win32::error_text(code) };
    return {};
}

} // namespace

// The folders under the user's profile are the user's alone already; nothing is changed
// in their permissions.
Result<DataFolder> prepare_data_folder(DataFolder folder)
{
    for (const auto& path : { folder.root, folder.web_data, folder.web_cache }) {
        if (auto writable = ensure_writable_folder(path); !writable)
            return Error { writable.error() };
    }
    return folder;
}

} // namespace quillorn
