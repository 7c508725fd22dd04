#pragma once

// The Linux backend of user_folders(): the XDG base directory rules.

#include "user_folders.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn::platform::xdg {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Each XDG_*_HOME variable counts only when it names an absolute path (relative values
// are ignored, as the rules say); otherwise the folder is the usual one under the home
// folder: HOME when absolute, else the account's home folder from the user database.
[[nodiscard]] Result<UserFolders> user_folders_from(const EnvironmentLookup& environment, std::optional<std::string> account_home);

} // namespace quillorn::platform::xdg
