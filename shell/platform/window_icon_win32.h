#pragma once

// The application icon (icon group 32512 of the executable) at the system's icon sizes.

#include "result.h"

#include <windows.h>

namespace quillorn::platform::win32 {

inline constexpr int application_icon_group = 32512;

struct WindowIcons {
    HICON big { nullptr };   // the system's icon size (title bar on Alt+Tab, taskbar)
    HICON small { nullptr }; // the system's small icon size (title bar)
};

// Both icons at the sizes the system uses at `dpi`, made from 32-bit RGBA pixels whose
// alpha comes from the icon's mask when its colour image has none. The caller destroys
// them.
[[nodiscard]] Result<WindowIcons> application_icons(UINT dpi);

} // namespace quillorn::platform::win32
