#pragma once

// Keeps the files the page may name (key-value stores, images read by path) inside the
// application's data folder and out of the parts of it that belong to the web view or
// hold secrets. A store opened on a file of the web view's profile would be written back
// as "{}" at exit and wipe the student's data, so such paths are refused outright.

#include "result.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace quillorn {

struct ConfinedFolder {
    std::filesystem::path root;                   // absolute
    std::vector<std::filesystem::path> off_limits; // absolute, inside root
};

// The absolute file for a path relative to the folder's root. Refuses an absolute path,
// one that climbs out of the root (lexically or through a symbolic link), the root
// itself, and anything at or under an off-limits entry.
[[nodiscard]] Result<std::filesystem::path> confine_path(const ConfinedFolder&, std::string_view requested);

} // namespace quillorn
