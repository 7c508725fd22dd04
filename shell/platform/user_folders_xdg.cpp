/*
 * Works out the user's folders from environment variables, with the user database as a fallback
 * for home. The rules take the lookup as a parameter, so they run without touching the real
 * environment; user_folders() supplies getenv and the account entry.
 */
#include "user_folders_xdg.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quillorn::platform {

namespace xdg {

namespace {

std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value)
{
    // An empty value is not absolute either, so it counts as unset.
    if (!value || !std::filesystem::path(*value).is_absolute())
        return std::nullopt;
    return std::filesystem::path(*value);
}

} // namespace

Result<UserFolders> user_folders_from(const EnvironmentLookup& environment, std::optional<std::string> account_home)
{
    auto home = absolute(environment("HOME"));
    if (!home)
        home = absolute(account_home);
    if (!home)
        return Error { "the user's folders cannot be determined: HOME names no absolute path, and the user database no home folder" };
    auto folder = [&](std::string_view variable, std::filesystem::path usual) {
        // With HOME=/home/ana, XDG_CACHE_HOME=cache is relative and gives /home/ana/.cache.
        return absolute(environment(variable)).value_or(*home / usual);
    };
    auto data = folder("XDG_DATA_HOME", ".local/share");
    return UserFolders {
        .home = *home,
        .data = data,
        .local_data = data,
        .config = folder("XDG_CONFIG_HOME", ".config"),
        .cache = folder("XDG_CACHE_HOME", ".cache"),
        .temp = absolute(environment("TMPDIR")).value_or("/tmp"),
    };
}

} // namespace xdg

Result<UserFolders> user_folders()
{
    // Null when the user has no entry; the record is in static storage, so its home folder is
    // copied into a string below.
    const passwd* account = getpwuid(getuid());
    return xdg::user_folders_from(
        [](std::string_view name) -> std::optional<std::string> {
            // A string_view need not end in a null, which getenv requires.
            const char* value = std::getenv(std::string(name).c_str());
            return value ? std::optional<std::string>(value) : std::nullopt;
        },
        account && account->pw_dir ? std::optional<std::string>(account->pw_dir) : std::nullopt);
}

} // namespace quillorn::platform
