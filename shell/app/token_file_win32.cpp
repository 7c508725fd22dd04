#include "token_file.h"

namespace quillorn {

// On Windows the session token is kept only encrypted with the user's data protection
// (the desktop secret store); where that fails there is nothing to fall back to, so no
// token ever reaches the disk in the clear. A file of that name is never read either.

Result<std::optional<std::string>> read_token_file(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error)
        return std::optional<std::string> {};
    return Error { "the session token file \"" + path.string() + "\" is not read: on Windows the token is kept only encrypted" };
}

Result<void> write_token_file(const std::filesystem::path&, std::string_view token)
{
    if (auto checked = format_token_file(token); !checked)
        return Error { checked.error() };
    return Error { "the session token cannot be protected, and on Windows it is never written in the clear" };
}

Result<void> remove_token_file(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        return Error { "the session token file \"" + path.string() + "\" cannot be removed: " + error.message() };
    return {};
}

} // namespace quillorn
