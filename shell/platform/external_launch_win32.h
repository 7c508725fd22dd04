#pragma once

// Hands a web or mail address to the program Windows has for it.

#include "result.h"

#include <string_view>

namespace quillorn::platform::win32 {

// Through the shell's "open" verb, and only for an address the shared launch rule lets
// out (http, https, mailto: check_launch_address). Whether the student asked for it,
// and how long since the last launch, the caller has checked (NavigationGuard).
[[nodiscard]] Result<void> open_in_default_program(std::string_view address);

} // namespace quillorn::platform::win32
