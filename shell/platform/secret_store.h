#pragma once

// One secret of the application kept by the desktop's secret service, where the session
// has one. Every operation answers later, on the event loop's thread, and never blocks it.
// Destroying the store drops the answers of operations still under way.

#include "result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The secret service of the desktop session (over D-Bus): one item labelled label, told
// apart from the items of other profiles by profile (the data folder's path).
[[nodiscard]] std::unique_ptr<SecretStore> make_desktop_secret_store(std::string label, std::string profile);

} // namespace quillorn::platform
