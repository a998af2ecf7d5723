/*
 * Time in Windows shapes from the POSIX clocks: a wrapping millisecond tick from the monotonic
 * clock, a sleep that outlasts signals, and the current UTC calendar time as a SYSTEMTIME.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace plat {

uint32_t GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For tv_sec 5 and tv_nsec 250000000 this gives 5250; the cast below wraps the count back to 0
    // after 2^32 ms, about 49.7 days.
    const uint64_t ullMs =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ullMs);  // wraps at 2^32 like the Windows count
}

void SleepMs(uint32_t ulMilliseconds) {
    timespec req{};
    req.tv_sec = static_cast<time_t>(ulMilliseconds / 1000u);
    // 2500 ms splits into 2 s and 500000000 ns; a sleep cut short by a signal resumes with the
    // time left in rem.
    req.tv_nsec = static_cast<long>(ulMilliseconds % 1000u) * 1000000L;
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

SYSTEMTIME GetSystemTimeUtc() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm tmUtc{};
    const time_t tSec = ts.tv_sec;
    gmtime_r(&tSec, &tmUtc);
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(tmUtc.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tmUtc.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tmUtc.tm_wday);
    st.wDay = static_cast<uint16_t>(tmUtc.tm_mday);
    st.wHour = static_cast<uint16_t>(tmUtc.tm_hour);
    st.wMinute = static_cast<uint16_t>(tmUtc.tm_min);
    // A leap second (tm_sec 60) never comes from gmtime_r for a time_t; clamp for safety.
    st.wSecond = static_cast<uint16_t>(tmUtc.tm_sec > 59 ? 59 : tmUtc.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000L);
    return st;
}

}  // namespace plat
