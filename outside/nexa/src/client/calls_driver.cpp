// Driver attach, queue, list and watchdog calls.
#include <chrono>
#include <cstring>
#include <thread>

#include "client/session.h"

using nexa::ByteReader;
using nexa::ListKind;
using nexa::Op;
using nexa::Request;
using nexa::Session;

namespace {

// Bounds the station list a driver may pass when it attaches.
constexpr size_t kMaxStationList = nexa::kMaxStationsPerDriver;

// Reads a station list up to its end mark (127 or 0); false when no end mark comes within the
// bound. Where 127 ends the list, station 0 is a station like any other.
bool ReadStations(const uint16_t* pusStations, uint16_t endMark, std::vector<uint16_t>& out) {
    // A null list attaches the driver with no stations at all.
    if (!pusStations) return true;
    // Reads up to kMaxStationList + 1 values, so a list holding the maximum number of stations
    // still has room for its end mark. The end mark is tested before the range check, so
    // kAllStations works as an end mark rather than being rejected.
    for (size_t i = 0; i <= kMaxStationList; ++i) {
        uint16_t station = pusStations[i];
        if (station == endMark) return true;
        if (station >= nexa::kAllStations) return false;
        out.push_back(station);
    }
    return false;
}

// The name, path length and station list are all checked before any call to the server, and any
// failure gives NEXA_ERR_ARGUMENT. A null name or path is treated as empty. The request body
// carries the name, the path, the station count and then each station.
int Attach(const char* pszDriver, const char* pszServerPath, const uint16_t* pusStations,
           uint16_t endMark) {
    std::vector<uint16_t> stations;
    std::string name = pszDriver ? pszDriver : "";
    std::string path = pszServerPath ? pszServerPath : "";
    if (!nexa::IsValidName(name) || path.size() > nexa::kMaxPathLength ||
        !ReadStations(pusStations, endMark, stations)) {
        return NEXA_ERR_ARGUMENT;
    }
    Request request(Op::kAttachDriver);
    request.Body().Text(name);
    request.Body().Text(path);
    request.Body().U16(static_cast<uint16_t>(stations.size()));
    for (uint16_t station : stations) request.Body().U16(station);
    int32_t result = Session::Instance().Call(request);
    // Only a successful attach marks the session as having an attached driver.
    if (result == 0) Session::Instance().SetDriverAttached(true);
    return result;
}

// An empty driver name skips the name check and is sent as it is. The zero byte and zero word at
// the end sit where DrvReadQueue reads the list kind and list length.
int WriteQueue(const char* pszDriver, nexa::QueueEnd end, uint32_t ulKind, uint32_t ulW1,
               uint32_t ulW2) {
    std::string name = pszDriver ? pszDriver : "";
    if (!name.empty() && !nexa::IsValidName(name)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kWriteQueue);
    auto& body = request.Body();
    body.U8(static_cast<uint8_t>(nexa::QueueTarget::kDriver));
    body.Text(name);
    body.U16(0);
    body.U8(static_cast<uint8_t>(end));
    body.U32(ulKind);
    body.U32(ulW1);
    body.U32(ulW2);
    body.U8(0);
    body.U32(0);
    return Session::Instance().Call(request);
}

}  // namespace

extern "C" {

// With kAllStations as the end mark, station 0 is an ordinary station here.
int DosvConnectDrv(const char* pszDriver, const char* pszServerPath, const uint16_t* pusStations) {
    return Attach(pszDriver, pszServerPath, pusStations, nexa::kAllStations);
}

int DosvConnectDrvEx(const char* pszDriver, const char* pszServerPath, const uint16_t* pusStations,
                     uint32_t ulFlags) {
    // Only flags of 0 are accepted. The Ex form ends its list with 0, so {3, 5, 0} attaches
    // stations 3 and 5.
    if (ulFlags != 0) return NEXA_ERR_ARGUMENT;
    return Attach(pszDriver, pszServerPath, pusStations, 0);
}

// The driver leaves as a whole, whichever of its stations the list names.
int DosvDisconnectDrv([[maybe_unused]] const uint16_t* pusStations) {
    Request request(Op::kDetachDriver);
    int32_t result = Session::Instance().Call(request);
    // The attached flag is cleared even when the detach call fails.
    Session::Instance().SetDriverAttached(false);
    return result;
}

int DrvQueryQueue(uint32_t* pulCount) {
    if (!pulCount) return NEXA_ERR_ARGUMENT;
    Request request(Op::kQueryQueue);
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    ByteReader in(body);
    uint32_t count = in.U32();
    // On failure the count is set to 0 and the server's result is returned. On success, extra
    // bytes after the count are a protocol error.
    if (result == 0 && !in.AtEnd()) return NEXA_ERR_PROTOCOL;
    *pulCount = result == 0 ? count : 0;
    return result;
}

int DrvReadQueue(uint32_t* pulKind, uint32_t* pulW1, uint32_t* pulW2) {
    if (!pulKind || !pulW1 || !pulW2) return NEXA_ERR_ARGUMENT;
    Request request(Op::kReadQueue);
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    uint32_t kind = in.U32();
    uint32_t w1 = in.U32();
    uint32_t w2 = in.U32();
    // After the three words comes an optional list: its kind byte, its length, its bytes and a
    // trailing word that is read and ignored.
    auto listKind = static_cast<ListKind>(in.U8());
    uint32_t listBytes = in.U32();
    auto list = in.Bytes(listBytes);
    in.U32();
    if (!in.AtEnd()) return NEXA_ERR_PROTOCOL;
    // When a list arrives, w2 is replaced by the handle AddList returns. The caller reaches the
    // list through DrvGet and releases it through the matching Free call.
    if (listKind != ListKind::kNone) w2 = Session::Instance().AddList(listKind, list);
    *pulKind = kind;
    *pulW1 = w1;
    *pulW2 = w2;
    return 0;
}

// Polls in short steps so that the other threads of the driver keep their turn at the connection.
int DrvReadQueueEx(uint32_t* pulKind, uint32_t* pulW1, uint32_t* pulW2, uint32_t ulWaitMs) {
    // A wait of 0 still makes one attempt. Only NEXA_ERR_EMPTY is retried, every 2 ms, and any
    // other result returns at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulWaitMs);
    for (;;) {
        int result = DrvReadQueue(pulKind, pulW1, pulW2);
        if (result != NEXA_ERR_EMPTY || std::chrono::steady_clock::now() >= deadline) {
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// FiFo appends at the tail of the driver's queue, while LiFo below puts the message at its head.
int DrvWriteQueueFiFo(const char* pszDriver, uint32_t ulKind, uint32_t ulW1, uint32_t ulW2) {
    return WriteQueue(pszDriver, nexa::QueueEnd::kTail, ulKind, ulW1, ulW2);
}

int DrvWriteQueueLiFo(const char* pszDriver, uint32_t ulKind, uint32_t ulW1, uint32_t ulW2) {
    return WriteQueue(pszDriver, nexa::QueueEnd::kHead, ulKind, ulW1, ulW2);
}

// The pointer comes from the list the session stored for this handle in DrvReadQueue. The kind
// must match the one the list was stored under.
ACKNENTRY* DrvGetAcknList(uint32_t ulHandle) {
    return static_cast<ACKNENTRY*>(Session::Instance().FindList(ulHandle, ListKind::kAckn));
}

RELLIMIT* DrvGetRelLimits(uint32_t ulHandle) {
    return static_cast<RELLIMIT*>(Session::Instance().FindList(ulHandle, ListKind::kRelLimits));
}

FTRANS* DrvGetFtrans(uint32_t ulHandle) {
    return static_cast<FTRANS*>(Session::Instance().FindList(ulHandle, ListKind::kFtrans));
}

int FreeAcknList(uint32_t ulHandle) {
    return Session::Instance().FreeList(ulHandle, ListKind::kAckn);
}

int FreeRelLimits(uint32_t ulHandle) {
    return Session::Instance().FreeList(ulHandle, ListKind::kRelLimits);
}

int FreeFtrans(uint32_t ulHandle) {
    return Session::Instance().FreeList(ulHandle, ListKind::kFtrans);
}

// The stored record is an FTRANS header followed by ulLength bytes of data. The header is copied
// out with memcpy because the record is a plain byte buffer. A length larger than the bytes stored
// after the header is rejected.
int FoDrvRcv(uint32_t ulHandle, int nResult) {
    size_t bytes = 0;
    auto* record = static_cast<const uint8_t*>(
        Session::Instance().FindList(ulHandle, ListKind::kFtrans, &bytes));
    if (!record) return NEXA_ERR_HANDLE;
    FTRANS header;
    std::memcpy(&header, record, sizeof header);
    if (header.ulLength > bytes - sizeof header) return NEXA_ERR_ARGUMENT;
    Request request(Op::kFtransReceived);
    request.Body().I32(nResult);
    request.Body().U32(static_cast<uint32_t>(sizeof header + header.ulLength));
    request.Body().Bytes({record, sizeof header + header.ulLength});
    int32_t result = Session::Instance().Call(request);
    // The transfer list is freed only after the server accepts it, so after a failed call the
    // handle can still be used.
    if (result == 0) Session::Instance().FreeList(ulHandle, ListKind::kFtrans);
    return result;
}

// Both outputs are written from the reply before the end check. A reply with trailing bytes
// therefore still fills them but returns NEXA_ERR_PROTOCOL.
int DoDrvGetTimeEx(uint32_t* pulJulDay, uint32_t* pulTimeOfDay) {
    if (!pulJulDay || !pulTimeOfDay) return NEXA_ERR_ARGUMENT;
    Request request(Op::kGetTime);
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    *pulJulDay = in.U32();
    *pulTimeOfDay = in.U32();
    return in.AtEnd() ? 0 : NEXA_ERR_PROTOCOL;
}

int DoDrvSetTime(const uint8_t* pbTime12) {
    if (!pbTime12) return NEXA_ERR_ARGUMENT;
    Request request(Op::kSetTime);
    // Exactly kStationTimeBytes are read from the caller's buffer, so the buffer must hold at
    // least that many.
    request.Body().Bytes({pbTime12, nexa::kStationTimeBytes});
    return Session::Instance().Call(request);
}

int DosvDrvSetSttnSts(uint16_t usStation, uint16_t usState) {
    // The station may equal kAllStations here, and the state may go up to kMaxStationState.
    // Anything larger is an argument error.
    if (usStation > nexa::kAllStations || usState > nexa::kMaxStationState)
        return NEXA_ERR_ARGUMENT;
    Request request(Op::kSetStationState);
    request.Body().U16(usStation);
    request.Body().U16(usState);
    return Session::Instance().Call(request);
}

// Watchdog program names must pass the same name check as driver names. A null name becomes empty
// and is then judged by that check.
int NexaProcessWatchdog(const char* pszProgram) {
    std::string program = pszProgram ? pszProgram : "";
    if (!nexa::IsValidName(program)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kWatchdog);
    request.Body().Text(program);
    return Session::Instance().Call(request);
}

}  // extern "C"
