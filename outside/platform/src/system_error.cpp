#include "platform/system_error.h"

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace plat {

int GetLastError() { return errno; }

void SetLastError(int nError) { errno = nError; }

std::optional<std::string> SystemErrorText(int nError) {
    const int nSaved = errno;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // strerrordesc_np: thread-safe, untranslated, null for a code glibc does not know.
    const char* psz = strerrordesc_np(nError);
    errno = nSaved;
    if (psz == nullptr) return std::nullopt;
    return std::string(psz);
#else
    char szBuf[256];
    // GNU strerror_r returns a pointer (to szBuf or a static string); the XSI one an int.
    auto result = strerror_r(nError, szBuf, sizeof szBuf);
    std::string text;
    if constexpr (std::is_same_v<decltype(result), int>) {
        if (result != 0) {
            errno = nSaved;
            return std::nullopt;
        }
        text = szBuf;
    } else {
        text = result;
    }
    errno = nSaved;
    if (text.empty() || text.rfind("Unknown error", 0) == 0) return std::nullopt;
    return text;
#endif
}

}  // namespace plat
