/*
 * Fills the buffer with one BCryptGenRandom call; the system-preferred flag goes with a null
 * algorithm handle, so no provider has to be opened or closed.
 */
#include "secure_random.h"

#include <windows.h>

#include <bcrypt.h>
#include <string>

namespace quillorn {

Result<void> fill_with_secure_random(std::span<std::uint8_t> bytes)
{
    NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status))
        return Error { "the secure random source cannot be read: status " + std::to_string(static_cast<unsigned long>(status)) };
    return {};
}

} // namespace quillorn
