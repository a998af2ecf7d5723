/*
 * Operator queries and commands built on the shared Session. Each function builds a request, calls
 * the server and waits, then decodes the reply with ByteReader into row structures. The list
 * queries share FetchRows, which reads a 16-bit count and that many rows and requires the reply to
 * end exactly there. ShowObject walks the object's limits page by page, and ResultText turns the
 * result codes into text.
 */
#include <algorithm>

#include "client/session.h"
#include "nexa/nexa_operator.h"
#include "platform/shared_memory.h"
#include "wire/endpoint.h"

namespace nexa::op {
namespace {

// Sends the request and reads its reply: a count, then that many rows.
template <typename Row, typename ParseRow>
int FetchRows(Request& request, std::vector<Row>& rows, ParseRow parseRow) {
    std::vector<uint8_t> body;
    int result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    uint16_t count = in.U16();
    // The loop stops early once the reader fails. The rows already parsed stay appended to rows,
    // which is never cleared here.
    for (uint16_t i = 0; i < count && in.Ok(); ++i) {
        Row row;
        parseRow(in, row);
        rows.push_back(std::move(row));
    }
    // A reply with bytes left over after the last row counts as a protocol error.
    return in.AtEnd() ? 0 : NEXA_ERR_PROTOCOL;
}

template <typename Row, typename ParseRow>
int FetchRows(Op op, std::vector<Row>& rows, ParseRow parseRow) {
    Request request(op);
    return FetchRows(request, rows, parseRow);
}

}  // namespace

// Only looks for the server's shared memory segment and opens no connection.
bool ServerLoaded() { return plat::SharedMemory::Exists(SharedMemoryName()); }

int WriteMessage(const Destination& to, bool head, uint32_t kind, uint32_t w1, uint32_t w2,
                 bool hasList, std::span<const uint8_t> list) {
    // An empty driver name is allowed, because a station target needs none.
    if (!to.driver.empty() && !IsValidName(to.driver)) return NEXA_ERR_ARGUMENT;
    // A negative station means a driver target. Any station from kAllStations upward is refused.
    if (to.station >= static_cast<int>(kAllStations)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kWriteQueue);
    auto& body = request.Body();
    body.U8(
        static_cast<uint8_t>(to.station >= 0 ? QueueTarget::kStationOwner : QueueTarget::kDriver));
    body.Text(to.driver);
    body.U16(static_cast<uint16_t>(to.station >= 0 ? to.station : 0));
    body.U8(static_cast<uint8_t>(head ? QueueEnd::kHead : QueueEnd::kTail));
    body.U32(kind);
    body.U32(w1);
    body.U32(w2);
    body.U8(hasList ? 1 : 0);
    // The list length is always written, so a flagged empty list travels as hasList=1 with a
    // length of 0.
    body.U32(static_cast<uint32_t>(list.size()));
    body.Bytes(list);
    return Session::Instance().Call(request);
}

int ListObjects(uint16_t from, uint16_t most, std::vector<ObjectRow>& rows) {
    Request request(Op::kListObjects);
    request.Body().U16(from);
    request.Body().U16(most);
    return FetchRows(request, rows, [](ByteReader& in, ObjectRow& row) {
        row.number = in.U16();
        row.pointId = in.Text(kMaxPointIdLength);
        row.type = in.U8();
        row.format = in.U8();
        uint16_t station = in.U16();
        // kNoStation becomes -1 so that callers can test for a missing station by its sign.
        row.station = station == kNoStation ? -1 : station;
        row.value = GetRecord(in);
        row.status = in.U32();
        row.julDay = in.U32();
        row.timeOfDay = in.U32();
        row.text = in.Text(kMaxString);
        row.updates = in.U32();
    });
}

// The limits come page by page; each page repeats the fields before them.
int ShowObject(uint16_t number, ObjectDetail& detail) {
    // The detail is reset so that a repeated call does not pile up limits from an earlier one.
    detail = ObjectDetail{};
    uint32_t firstLimit = 0;
    for (bool more = true; more;) {
        // The start is sent as 16 bits. After a last limit of 65535, the start 65536 would wrap to
        // 0 and repeat the walk, so it is refused instead.
        if (firstLimit > UINT16_MAX) return NEXA_ERR_PROTOCOL;
        Request request(Op::kShowObject);
        request.Body().U16(number);
        request.Body().U16(static_cast<uint16_t>(firstLimit));
        std::vector<uint8_t> body;
        int result = Session::Instance().Call(request, &body);
        if (result != 0) return result;
        ByteReader in(body);
        // Each page overwrites these fields, so the values of the last page are the ones kept.
        detail.word = in.U32();
        detail.receipt = in.U16();
        detail.hasInitial = in.U8() != 0;
        if (detail.hasInitial) detail.initial = GetInitial(in);
        uint16_t count = in.U16();
        for (uint16_t i = 0; i < count && in.Ok(); ++i) {
            ObjectDetail::Limit limit;
            limit.dynamic = in.U8() != 0;
            limit.limit = GetLimit(in);
            // A limit below the requested start would mean the server repeated an earlier page.
            // The reader is failed, and the AtEnd check below rejects the reply.
            if (limit.limit.usLimit < firstLimit) in.Fail();
            detail.limits.push_back(limit);
        }
        more = in.U8() != 0;
        // A page that ends early must bring at least one limit, or the walk would not end.
        if (!in.AtEnd() || (more && count == 0)) return NEXA_ERR_PROTOCOL;
        // The next page starts just after the last limit received. A page ending at limit 7 with
        // more set leads to a request starting at 8.
        if (more) firstLimit = detail.limits.back().limit.usLimit + 1u;
    }
    return 0;
}

int ListDrivers(std::vector<DriverRow>& rows) {
    return FetchRows(Op::kListDrivers, rows, [](ByteReader& in, DriverRow& row) {
        row.name = in.Text(kMaxNameLength);
        row.pid = in.U32();
        uint16_t stations = in.U16();
        // The station list is prefixed by its own 16-bit count.
        for (uint16_t s = 0; s < stations && in.Ok(); ++s) row.stations.push_back(in.U16());
        row.queued = in.U32();
        row.written = in.U32();
        row.overflows = in.U32();
        row.overallState = in.U16();
        row.ftransName = in.Text(kMaxNameLength);
        row.ftransLength = in.U32();
        row.ftransResult = in.I32();
        row.ftransCount = in.U32();
    });
}

int ListStations(std::vector<StationRow>& rows) {
    return FetchRows(Op::kListStations, rows, [](ByteReader& in, StationRow& row) {
        row.number = in.U16();
        row.descr = in.Text(NEXA_MAX_TEXT);
        row.state = in.U8();
        row.owner = in.Text(kMaxNameLength);
    });
}

int StationTime(std::array<uint8_t, 12>& time) {
    Request request(Op::kGetStationTime);
    std::vector<uint8_t> body;
    int result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    // The reply must be exactly the 12 bytes of the array. A shorter or longer reply is refused.
    if (body.size() != time.size()) return NEXA_ERR_PROTOCOL;
    std::copy(body.begin(), body.end(), time.begin());
    return 0;
}

int ListWatchdogs(std::vector<WatchdogRow>& rows) {
    return FetchRows(Op::kListWatchdogs, rows, [](ByteReader& in, WatchdogRow& row) {
        row.program = in.Text(kMaxNameLength);
        row.pid = in.U32();
        row.count = in.U32();
        row.ageMs = in.U32();
    });
}

int ListSeen(std::vector<SeenRow>& rows) {
    return FetchRows(Op::kListSeen, rows, [](ByteReader& in, SeenRow& row) {
        // The role byte becomes a flag that is true only for a driver.
        row.driver = in.U8() == static_cast<uint8_t>(ClientRole::kDriver);
        row.name = in.Text(kMaxNameLength);
        row.pid = in.U32();
        row.state = in.U8();
        row.sinceAttachMs = in.U32();
        row.sinceLastMs = in.U32();
    });
}

int Shutdown() {
    Request request(Op::kShutdown);
    return Session::Instance().Call(request);
}

// Reset drops the connection and any locally loaded project. Posted requests that have not been
// flushed are discarded.
void Disconnect() { Session::Instance().Reset(); }

const char* ResultText(int result) {
    switch (result) {
        case 0:
            return "done";
        case NEXA_ERR_NO_SERVER:
            return "no server runs";
        case NEXA_ERR_REFUSED:
            return "refused by the server";
        case NEXA_ERR_NO_OBJECT:
            return "no such object";
        case NEXA_ERR_ARGUMENT:
            return "a parameter is out of range";
        case NEXA_ERR_QUEUE_FULL:
            return "the driver's queue is full";
        case NEXA_ERR_EMPTY:
            return "nothing waiting";
        case NEXA_ERR_NO_DRIVER:
            return "no such driver attached";
        case NEXA_ERR_HANDLE:
            return "unknown list handle";
        case NEXA_ERR_PROTOCOL:
            return "the connection to the server broke";
        default:
            return "unknown result";
    }
}

}  // namespace nexa::op
