// libFuzzer entry point for evlogwrite's event text: the input is read as lines of events, and
// its first line once more as a single event.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "event_text.h"
#include "kr/KrGranularity.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KrGranularity::_AllocMem(0x1000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<EventLogRecord> events;
    std::string error;
    evlog::ParseEventLines(in, 1700000000, events, error);

    EventLogRecord record = evlog::NewEvent(0);
    evlog::ParseEvent(std::string_view(text).substr(0, text.find('\n')), record, error);
    return 0;
}
