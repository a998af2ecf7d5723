/*
 * Fills a GUID with 16 bytes from getrandom, looping because a call may be interrupted or deliver
 * fewer bytes, then sets the version and variant bits.
 */
#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace plat {

bool CreateGuid(GUID& guid) {
    unsigned char abBytes[16];
    size_t stHave = 0;
    while (stHave < sizeof abBytes) {
        ssize_t n = getrandom(abBytes + stHave, sizeof abBytes - stHave, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::memset(&guid, 0, sizeof guid);
            return false;
        }
        stHave += static_cast<size_t>(n);
    }
    std::memcpy(&guid.Data1, abBytes, 4);
    std::memcpy(&guid.Data2, abBytes + 4, 2);
    std::memcpy(&guid.Data3, abBytes + 6, 2);
    std::memcpy(guid.Data4, abBytes + 8, 8);
    // The top nibble of Data3 becomes 4 (0xABCD gives 0x4BCD); the top two bits of Data4[0] become
    // 10 (0xFF gives 0xBF).
    guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFFu) | 0x4000u);   // version 4
    guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3Fu) | 0x80u);  // RFC 4122 variant
    return true;
}

}  // namespace plat
