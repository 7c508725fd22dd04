#include "invoke_key.h"

#include "z85.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/random.h>

namespace quillorn {

Result<std::string> make_invoke_key()
{
    std::array<std::uint8_t, 16> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error { std::string("the secure random source cannot be read: ") + std::strerror(errno) };
        }
        filled += static_cast<std::size_t>(got);
    }
    return z85_encode(bytes);
}

} // namespace quillorn
