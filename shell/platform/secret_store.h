#pragma once

// One secret of the application kept by the desktop's secret keeper. Every operation
// answers on the event loop's thread, later or (on Windows, where the keeper is a local
// file) before it returns, and never blocks the loop for long. Destroying the store drops
// the answers of operations still under way.

#include "result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn::platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    using Found = std::function<void(Result<std::optional<std::string>>)>;
    using Done = std::function<void(Result<void>)>;

    // The secret, or none when nothing is stored. An error means the service did not
    // answer (there is none, or it failed), not that the secret is absent.
    virtual void lookup(Found) = 0;
    // Stores the secret, replacing an earlier one.
    virtual void store(std::string_view secret, Done) = 0;
    // Removes the secret; removing an absent one is no error.
    virtual void clear(Done) = 0;
};

// The secret keeper of the desktop: on Linux the secret service of the session (over
// D-Bus), one item labelled label, told apart from the items of other profiles by profile
// (the data folder's path); on Windows a file in the profile's folder that the user's
// data protection (DPAPI) encrypts for this user, with the application identifier as
// extra entropy.
[[nodiscard]] std::unique_ptr<SecretStore> make_desktop_secret_store(std::string label, const std::filesystem::path& profile);

// The files that keeper holds in the profile's folder (none on Linux), which no page may
// name.
[[nodiscard]] std::vector<std::filesystem::path> desktop_secret_store_files(const std::filesystem::path& profile);

} // namespace quillorn::platform
