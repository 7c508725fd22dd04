/*
 * Passes an address to the Windows shell once the shared launch rule allows it; a refusal and a
 * failed launch both come back as an Error quoting the address.
 */
#include "external_launch_win32.h"

#include "external_launch.h"
#include "win32_text.h"

#include <windows.h>

#include <shellapi.h>
#include <string>

namespace quillorn::platform::win32 {

Result<void> open_in_default_program(std::string_view address)
{
    // Comes first because the "open" verb would also open files and start programs.
    if (auto verdict = check_launch_address(address); verdict != LaunchVerdict::Launch)
        return Error { "\"" + std::string(address) + "\" is not opened: " + std::string(describe(verdict)) };
    // The returned handle is only a number: 42 means success, while 2 goes to error_text as error
    // code 2.
    auto opened = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", quillorn::win32::wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors, most of them also Windows error codes.
    if (opened <= 32)
        return Error { "\"" + std::string(address) + "\" cannot be opened: " + quillorn::win32::error_text(static_cast<unsigned long>(opened)) };
    return {};
}

} // namespace quillorn::platform::win32
