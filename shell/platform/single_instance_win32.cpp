#include "single_instance.h"

#include "win32_text.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <utility>

namespace quillorn::platform {

struct SingleInstance::Backend {
    HANDLE mutex { nullptr };
    std::function<void()> activated; // never called: a later start shows the window itself

    ~Backend()
    {
        if (mutex)
            CloseHandle(mutex);
    }
};

namespace {

// Mutex names allow no paths: the application and a digest of the folder, compared the
// way Windows compares names (without regard to case). "Local\" keeps it to the user's
// own session.
std::wstring mutex_name_for(const std::filesystem::path& data_folder, const std::string& application_id)
{
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(data_folder, error);
    std::wstring folder = (error ? data_folder : canonical).wstring();
    std::uint64_t digest = 14695981039346656037ull; // FNV-1a
    for (wchar_t c : folder) {
        digest ^= static_cast<std::uint64_t>(std::towlower(c));
        digest *= 1099511628211ull;
    }
    wchar_t hex[17];
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(digest));
    return L"Local\\" + win32::wide(application_id) + L".Profile" + hex;
}

std::wstring image_of(DWORD process)
{
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD length = MAX_PATH * 4;
    bool found = QueryFullProcessImageNameW(handle, 0, path, &length);
    CloseHandle(handle);
    return found ? std::wstring(path, length) : std::wstring();
}

// The visible top-level windows of another process of this same program: its main
// window, or the dialog it shows while it starts (or fails to).
struct Search {
    DWORD own_process;
    std::wstring own_image;
    HWND found { nullptr };
    DWORD found_process { 0 };
};

BOOL CALLBACK consider_window(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.own_process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    if (!search.own_image.empty() && _wcsicmp(image_of(process).c_str(), search.own_image.c_str()) != 0)
        return TRUE;
    search.found = window;
    search.found_process = process;
    return FALSE;
}

void bring_running_instance_to_front()
{
    Search search { GetCurrentProcessId(), image_of(GetCurrentProcessId()) };
    EnumWindows(consider_window, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return;
    // This start came from the student, so it may hand the foreground on.
    AllowSetForegroundWindow(search.found_process);
    if (IsIconic(search.found))
        ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
}

} // namespace

// Taken before anything else of the start: a second start must not reach the web view's
// runtime check and show a second dialog.
Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& data_folder, const std::string& application_id)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    instance->m_backend = std::make_unique<Backend>();
    Backend& backend = *instance->m_backend;

    auto name = mutex_name_for(data_folder, application_id);
    backend.mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!backend.mutex)
        return Error { "the instance lock for \"" + data_folder.string() + "\" cannot be taken: " + win32::error_text(GetLastError()) };
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(std::exchange(backend.mutex, nullptr));
        bring_running_instance_to_front();
        instance->m_role = Role::AlreadyRunning;
        instance->m_message = "Quillorn is already running; its window has been brought to the front.";
    }
    return instance;
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::on_activation(std::function<void()> activated)
{
    m_backend->activated = std::move(activated);
}

} // namespace quillorn::platform
