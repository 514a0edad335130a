/*
 * Fills a buffer from getrandom, looping until every byte is delivered or a real error occurs.
 */
#include "platform/Random.h"

#include <cerrno>
#include <sys/random.h>

namespace Vantrel::Platform {

bool GetRandomBytes(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A call may deliver fewer bytes than asked; the next continues behind them.
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace Vantrel::Platform
