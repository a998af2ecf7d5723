/*
 * Writes each log event as one line on standard error: the UTC date and time with milliseconds,
 * the tag nexad, then the printf-formatted message.
 */
#include "server/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "server/server_state.h"

namespace nexa {

void Log(const char* format, ...) {
    uint64_t nowMs = WallClockMs();
    time_t seconds = static_cast<time_t>(nowMs / 1000);
    struct tm utc {};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    char line[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 1023 characters plus the terminating zero.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fprintf(stderr, "%s.%03u nexad: %s\n", stamp, static_cast<unsigned>(nowMs % 1000), line);
}

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only bytes below space and DEL change; bytes of 0x80 and above are kept.
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
    }
    return out;
}

}  // namespace nexa
