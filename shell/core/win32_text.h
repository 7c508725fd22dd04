#pragma once

// Text at the edge of the Windows API, which speaks UTF-16: the shell's strings are UTF-8.

#include <string>
#include <string_view>

namespace quillorn::win32 {

[[nodiscard]] std::wstring wide(std::string_view utf8);
[[nodiscard]] std::string narrow(std::wstring_view utf16);

// The system's description of an error code (GetLastError()), without its line break.
[[nodiscard]] std::string error_text(unsigned long code);

} // namespace quillorn::win32
