#pragma once

#include "result.h"

#include <string>

namespace quillorn {

// This run's key for host calls: 16 bytes from the system's secure random source as
// 20 characters of Z85. A new key every run, so a page kept from an earlier run (or any
// other page) cannot present a valid one.
[[nodiscard]] Result<std::string> make_invoke_key();

} // namespace quillorn
