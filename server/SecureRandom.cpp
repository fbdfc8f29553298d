/*
 * Fills a buffer with random bytes from the kernel and returns them as hex text.
 */
#include "server/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "server/RequestSignature.h"

namespace quillserver {

std::optional<std::string> SecureRandom::hex(size_t bytes) {
    std::string raw(bytes, '\0');
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // carries on from what is already filled.
    while (filled < bytes) {
        ssize_t got = getrandom(raw.data() + filled, bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            engine::log("SecureRandom::hex the system's generator failed: %s", std::strerror(errno));
            return std::nullopt;
        }
        filled += static_cast<size_t>(got);
    }
    return hex::encode(raw);
}

}  // namespace quillserver
