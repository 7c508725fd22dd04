/*
 * Draws 16 random bytes and encodes them as Z85, or passes on the source's error.
 */
#include "invoke_key.h"

#include "secure_random.h"
#include "z85.h"

#include <array>
#include <cstdint>

namespace quillorn {

Result<std::string> make_invoke_key()
{
    // Z85 encodes four bytes at a time, so keep the size a multiple of four.
    std::array<std::uint8_t, 16> bytes {};
    if (auto filled = fill_with_secure_random(bytes); !filled)
        return Error { filled.error() };
    return z85_encode(bytes);
}

} // namespace quillorn
