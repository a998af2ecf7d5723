/*
 * Reads the two environment variables into RunOptions and keeps the defaults when a variable is
 * unset.
 */
#include "run_options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kLongestPeriodSeconds = 86400;

}  // namespace

std::optional<RunOptions> ReadRunOptions() {
    RunOptions options;
    if (const char* pszPeriod = std::getenv("WIRESTAT_PERIOD_SECONDS")) {
        uint32_t ulSeconds = 0;
        const char* pszEnd = pszPeriod + std::strlen(pszPeriod);
        // from_chars rejects signs, spaces and overflow; pStop != pszEnd catches trailing text
        // such as "10s".
        const auto [pStop, ec] = std::from_chars(pszPeriod, pszEnd, ulSeconds);
        if (ec != std::errc() || pStop != pszEnd || ulSeconds == 0 ||
            ulSeconds > kLongestPeriodSeconds) {
            std::fprintf(stderr,
                         "Wirestat: WIRESTAT_PERIOD_SECONDS must be a whole number of seconds "
                         "from 1 to %u, not \"%s\"\n",
                         kLongestPeriodSeconds, pszPeriod);
            return std::nullopt;
        }
        // At most 86400 * 1000 = 86,400,000 ms, well inside 32 bits.
        options.ulPeriodMs = ulSeconds * 1000;
    }
    // An empty value leaves replayFile empty, which RunMonitor treats as a live run.
    if (const char* pszReplay = std::getenv("WIRESTAT_REPLAY")) options.replayFile = pszReplay;
    return options;
}
