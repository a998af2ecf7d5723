// What the environment may change for tests and demonstrations; a real run sets none of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    uint32_t ulPeriodMs = 60000;  // WIRESTAT_PERIOD_SECONDS: the report period
    std::string replayFile;       // WIRESTAT_REPLAY: a capture file replayed instead of adapters
};

// The options from the environment; nothing, with the reason on standard error, when a value
// is not valid.
std::optional<RunOptions> ReadRunOptions();
