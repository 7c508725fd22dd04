#include "atomic_file.h"

#include "win32_text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace quillorn {

namespace {

Error failure(std::string what, const std::filesystem::path& path, DWORD code)
{
    return Error { what + " \"" + path.string() + "\": " + win32::error_text(code) };
}

struct Handle {
    HANDLE value { INVALID_HANDLE_VALUE };
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
    }
};

// A new file beside path, named after it and this process, taken only if it is new.
std::filesystem::path create_beside(const std::filesystem::path& folder, const std::filesystem::path& path, Handle& file)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(1, '.');
        name += path.filename().string() + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
        auto candidate = folder / name;
        file.value = CreateFileW(candidate.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.value != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return candidate;
    }
    return {};
}

bool write_all(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

// The Windows form of the same steps: a new file beside it, flushed to the disk, then
// moved over the old one in one step that itself reaches the disk before it returns.
// The user's profile folder keeps the file private; no permissions are set here.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created)
        return Error { "cannot create the folder \"" + folder.string() + "\": " + created.message() };

    Handle file;
    auto temporary = create_beside(folder, path, file);
    if (file.value == INVALID_HANDLE_VALUE)
        return failure("cannot create a file beside", path, GetLastError());

    if (!write_all(file.value, bytes) || !FlushFileBuffers(file.value)) {
        DWORD code = GetLastError();
        CloseHandle(std::exchange(file.value, INVALID_HANDLE_VALUE));
        DeleteFileW(temporary.wstring().c_str());
        return failure("cannot write", path, code);
    }
    CloseHandle(std::exchange(file.value, INVALID_HANDLE_VALUE));
    if (!MoveFileExW(temporary.wstring().c_str(), path.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temporary.wstring().c_str());
        return failure("cannot replace", path, code);
    }
    return {};
}

} // namespace quillorn
