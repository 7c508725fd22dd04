#include "confined_path.h"

#include "path_functions.h"

#include <algorithm>
#include <string>

namespace quillorn {

namespace {

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

// Resolves every symbolic link of the part of the path that exists.
std::filesystem::path real_path(const std::filesystem::path& path)
{
    std::error_code ignored;
    auto real = std::filesystem::weakly_canonical(path, ignored);
    return ignored ? path.lexically_normal() : real;
}

} // namespace

Result<std::filesystem::path> confine_path(const ConfinedFolder& folder, std::string_view requested)
{
    std::string shown = "\"" + std::string(requested) + "\"";
    if (requested.empty())
        return Error { "a path is needed" };
    if (requested.find('\0') != std::string_view::npos)
        return Error { "the path " + shown + " is not a valid file name" };
    if (paths::is_absolute(requested))
        return Error { "the path " + shown + " is absolute; only paths inside the application's data folder are allowed" };
    std::string relative = paths::normalize(requested);
    if (relative == "." || relative == ".." || relative.starts_with("../"))
        return Error { "the path " + shown + " leads out of the application's data folder" };

    std::filesystem::path file = folder.root / relative;
    std::filesystem::path real_root = real_path(folder.root);
    std::filesystem::path real_file = real_path(file);
    if (!is_within(real_file, real_root) || real_file == real_root)
        return Error { "the path " + shown + " leads out of the application's data folder" };
    for (const auto& entry : folder.off_limits) {
        if (is_within(file, entry) || is_within(real_file, real_path(entry)))
            return Error { "the path " + shown + " belongs to the web view's own data or the session's secrets" };
    }
    return file;
}

} // namespace quillorn
