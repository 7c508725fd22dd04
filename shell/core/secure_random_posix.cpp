/*
 * Fills a buffer from getrandom(), which may deliver fewer bytes than asked, so the loop continues
 * behind those already written.
 */
#include "secure_random.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

namespace quillorn {

Result<void> fill_with_secure_random(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            // A signal interrupted the call before any byte came; ask again.
            if (errno == EINTR)
                continue;
            return Error { std::string("the secure random source cannot be read: ") + std::strerror(errno) };
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

} // namespace quillorn
