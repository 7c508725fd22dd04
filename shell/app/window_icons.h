#pragma once

#include "window.h"

#include <span>

namespace quillorn {

// The application icon in nine sizes from 16 to 256 pixels, embedded at build time from
// shell/resources/icons/.
[[nodiscard]] std::span<const platform::IconImage> window_icons();

} // namespace quillorn
