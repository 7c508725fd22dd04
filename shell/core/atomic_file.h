#pragma once

#include "result.h"

#include <filesystem>
#include <string_view>

namespace quillorn {

// Replaces the file at path with bytes so that, whatever happens meanwhile (a crash, a
// full disk, the power going), the file is afterwards either the old one or the new one,
// never a mix or a truncated copy: the bytes go to a new file beside it, reach the disk,
// and only then take the old file's name. Creates the parent folder if needed. A new
// file is readable by its owner only.
[[nodiscard]] Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace quillorn
