// Stop requests and object queries from a second instance.
#include "BusgateSecondInstance.h"

#include <chrono>
#include <thread>
#include <vector>

#include "BusgateMessages.h"
#include "nexa/nexa.h"

namespace {

constexpr const char* kRunningDriver = "BUSGATE";
constexpr const char* kQueryDriver = "BUSGATE_G";
// The same kind word carries both the stop request and the object queries to the running driver.
constexpr uint32_t kControlKind = 127 | (127u << 16);
constexpr uint32_t kStopWord = 0xFFFFFFFF;
constexpr uint32_t kPollMs = 100;
// kPolls waits of kPollMs each bound the wait for answers to about 60 seconds.
constexpr int kPolls = 601;

// A station list with no stations, only the 127 end mark and 0.
const uint16_t kausNoStations[] = {127, 0};

// Attached as "BUSGATE_G" for its lifetime; the running driver answers queries to that name.
class QueryAttachment {
public:
    // A failed connect prints message 9 with the name, and Attached() then tells callers to give
    // up.
    QueryAttachment() : _bAttached(DosvConnectDrv(kQueryDriver, "", kausNoStations) == 0) {
        if (!_bAttached) {
            ConsolePrintf("\n\r");
            PrintMessage(9, kQueryDriver);
            ConsolePrintf("\n\r");
        }
    }
    ~QueryAttachment() {
        if (_bAttached) DosvDisconnectDrv(kausNoStations);
    }
    QueryAttachment(const QueryAttachment&) = delete;
    QueryAttachment& operator=(const QueryAttachment&) = delete;
    bool Attached() const { return _bAttached; }

private:
    bool _bAttached;
};

}  // namespace

int RemoveRunningDriver() {
    QueryAttachment attachment;
    if (!attachment.Attached()) return 1;
    // Returns 1 when attaching or sending fails and 0 once the stop word has been queued for the
    // running driver.
    const int nResult = DrvWriteQueueLiFo(kRunningDriver, kControlKind, kStopWord, 0);
    PrintMessage(18, nResult);
    if (nResult != 0) {
        ConsolePrintf(" failed (%d)\n\r", nResult);
        return 1;
    }
    return 0;
}

int QueryRunningDriver(uint16_t usFirst, uint16_t usLast) {
    QueryAttachment attachment;
    if (!attachment.Attached()) return 1;
    // The counter is 32 bits so that usLast 65535 still ends the loop.
    for (uint32_t ulObject = usFirst; ulObject <= usLast; ++ulObject) {
        const int nResult = DrvWriteQueueLiFo(kRunningDriver, kControlKind, ulObject, 0);
        if (nResult != 0) {
            ConsolePrintf("\n\rquery of object %u failed (%d)\n\r", ulObject, nResult);
            return 1;
        }
    }
    std::vector<bool> vecPrinted(size_t{usLast} - usFirst + 1, false);
    size_t cOpen = vecPrinted.size();
    for (int nPoll = 0; nPoll < kPolls && cOpen > 0; ++nPoll) {
        uint32_t ulKind = 0, ulState = 0, ulValue = 0;
        const int nResult = DrvReadQueueEx(&ulKind, &ulState, &ulValue, kPollMs);
        // An empty queue has already waited kPollMs inside the read; any other error sleeps that
        // long, so a failing read cannot spin.
        if (nResult != 0) {
            if (nResult != NEXA_ERR_EMPTY)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        // Answers are matched by object number; numbers outside the range and repeats are skipped,
        // so each object prints once.
        if (ulKind < usFirst || ulKind > usLast || vecPrinted[ulKind - usFirst]) continue;
        vecPrinted[ulKind - usFirst] = true;
        --cOpen;
        ConsolePrintf("\n\r ObjNo: %.5u  %.4x", ulKind, ulKind);
        ConsolePrintf("   State: %.8x ", ulState);
        ConsolePrintf("   Val:   %.8x ", ulValue);
    }
    ConsolePrintf("\n\r");
    // Objects still open after the last poll make the query fail with 1.
    if (cOpen > 0) {
        ConsolePrintf("no answer for %zu of the queried objects\n\r", cOpen);
        return 1;
    }
    return 0;
}
