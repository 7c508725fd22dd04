/*
 * Converts text between UTF-8 and UTF-16 and turns a system error code into readable UTF-8 text.
 */
#include "win32_text.h"

#include <windows.h>

namespace quillorn::win32 {

std::wstring wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted; empty text has returned earlier because the API rejects a zero length.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr, nullptr);
    return text;
}

std::string error_text(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which LocalFree() must release. Inserts are ignored because
    // no arguments are supplied for a message's placeholders.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // On failure the buffer is null and the length 0, which leads to the numeric text below.
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(code);
    return narrow(text);
}

} // namespace quillorn::win32
