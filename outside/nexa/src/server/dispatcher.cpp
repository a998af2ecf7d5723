/*
 * Decodes each framed request into an operation code, a flag word and fields, checks the operation
 * against what the connection has done so far, and runs one handler that either changes the shared
 * ServerState or writes a reply body. Handlers return a Verdict: a result code for the reply, or
 * kMalformed, which Handle turns into closing the connection. The ClientContext carries the
 * connection's greeting, its attached driver name and its attached application name, and
 * ClientGone undoes those attachments when the connection ends. A connection must say Hello before
 * any other operation and holds at most one driver and one application at a time.
 */
#include "server/dispatcher.h"

#include <cstring>

#include "server/log.h"

namespace nexa {
namespace {

// Accepts the FTRANS header at the start of a queued list only when its capacity equals the bytes
// after the header and its length is within that capacity; a header followed by 200 bytes needs
// ulCapacity 200 and ulLength at most 200. memcpy copies the header out, so the span's bytes need
// no FTRANS alignment.
bool FtransHeaderFits(std::span<const uint8_t> list) {
    FTRANS header;
    std::memcpy(&header, list.data(), sizeof header);
    return header.ulCapacity == list.size() - sizeof header && header.ulLength <= header.ulCapacity;
}

}  // namespace

Outcome Dispatcher::Handle(ClientContext& client, std::span<const uint8_t> request,
                           ByteWriter& reply) {
    // Both the operation code and the flag word are read before any check, and in.Ok() is then
    // tested once for the pair.
    ByteReader in(request);
    const OpInfo* info = FindOperation(in.U16());
    uint16_t flags = in.U16();
    // An unknown operation, a short header or any flag bit other than kRequestPosted closes the
    // connection.
    if (!in.Ok() || !info || (flags & ~kRequestPosted) != 0) return Outcome::kClose;
    bool posted = (flags & kRequestPosted) != 0;
    // A posted request gets no reply, so only operations marked kPostable may be sent that way.
    if (posted && !(info->properties & kPostable)) return Outcome::kClose;
    // Until Hello succeeds and sets client.greeted, every other operation closes the connection.
    if (!client.greeted && info->op != Op::kHello) return Outcome::kClose;
    // Activity is recorded only for requests that passed the checks above.
    state_.Touch(client, WallClockMs());
    // Null when this connection has no driver attached under its own id; each handler decides what
    // null means.
    Driver* driver = (info->properties & kNeedsDriver) ? AttachedDriver(client) : nullptr;

    ByteWriter body;
    // Starts as kMalformed, so an operation that reaches no case below closes the connection.
    Verdict result = kMalformed;
    bool shutdown = false;
    switch (info->op) {
        case Op::kHello:
            result = Hello(client, in, body);
            break;
        case Op::kAttachDriver:
            result = AttachDriver(client, in);
            break;
        case Op::kDetachDriver:
            result = DetachDriver(client, driver);
            break;
        case Op::kQueryQueue:
            result = QueryQueue(driver, body);
            break;
        case Op::kReadQueue:
            result = ReadQueue(driver, body);
            break;
        case Op::kWriteQueue:
            result = WriteQueue(client, in);
            break;
        case Op::kUpdate:
            result = Update(driver, in);
            break;
        case Op::kSetTime:
            result = SetTime(driver, in);
            break;
        // The wall clock in milliseconds is split into a Julian day and a time of day.
        case Op::kGetTime: {
            uint64_t now = WallClockMs();
            body.U32(JulianDayOf(now));
            body.U32(TimeOfDayOf(now));
            result = 0;
            break;
        }
        case Op::kSetStationState:
            result = SetStationState(driver, in);
            break;
        case Op::kFtransReceived:
            result = FtransReceived(driver, in);
            break;
        case Op::kWatchdog:
            result = Watchdog(client, in);
            break;
        case Op::kAttachApp:
            result = AttachApp(client, in);
            break;
        case Op::kDetachApp:
            result = DetachApp(client);
            break;
        case Op::kSetLanguage:
            client.language = static_cast<char>(in.U8());
            result = 0;
            break;
        case Op::kGetValue:
            result = GetValue(in, body);
            break;
        case Op::kGetStatus:
            result = GetStatus(in, body);
            break;
        case Op::kGetObjNum:
            result = GetObjNum(in, body);
            break;
        case Op::kGetObjInfo:
            result = GetObjInfo(in, body);
            break;
        case Op::kGetText:
            result = GetText(in, body);
            break;
        case Op::kGetAttribute:
            result = GetAttribute(in, body);
            break;
        case Op::kGetSections:
            result = GetSections(in, body);
            break;
        case Op::kListObjects:
            result = ListObjects(in, body);
            break;
        case Op::kListDrivers:
            result = ListDrivers(body);
            break;
        case Op::kListStations:
            result = ListStations(body);
            break;
        case Op::kListWatchdogs:
            result = ListWatchdogs(body);
            break;
        case Op::kListSeen:
            result = ListSeen(body);
            break;
        case Op::kShowObject:
            result = ShowObject(in, body);
            break;
        case Op::kGetStationTime:
            // NEXA_ERR_EMPTY when no station time is held.
            if (!state_.StationTime()) {
                result = NEXA_ERR_EMPTY;
                break;
            }
            body.Bytes(*state_.StationTime());
            result = 0;
            break;
        // The reply is still sent; kShutdown tells the server loop to stop after queuing it.
        case Op::kShutdown:
            Log("shutdown requested by pid %u (%s)", client.pid, client.program.c_str());
            result = 0;
            shutdown = true;
            break;
    }
    // Bytes left unread after the handler also count as a malformed request, so every field sent
    // must be consumed.
    if (!result || !in.AtEnd()) return Outcome::kClose;
    // A posted update the client should have refused itself means the client is broken.
    if (posted) return *result == 0 ? Outcome::kNoReply : Outcome::kClose;
    // Reply payload: the 32-bit result, then whatever body the handler wrote, which may be empty.
    reply.I32(*result);
    reply.Bytes(body.Data());
    return shutdown ? Outcome::kShutdown : Outcome::kReply;
}

// Detaches whatever the connection still holds, recording it as kLost, where DetachDriver and
// DetachApp record kDetached.
void Dispatcher::ClientGone(ClientContext& client) {
    uint64_t now = WallClockMs();
    if (!client.driver.empty()) {
        size_t dropped = state_.DetachDriver(client, SeenState::kLost, now);
        Log("driver %s (pid %u) lost its connection; %zu queued messages dropped",
            client.driver.c_str(), client.pid, dropped);
        client.driver.clear();
    }
    if (!client.application.empty()) {
        state_.DetachApplication(client, SeenState::kLost, now);
        client.application.clear();
    }
}

// Fields are read before any check so one in.Ok() test covers them. A wrong magic or a second
// Hello on the same connection is malformed, and a version mismatch is logged and also closes. On
// success the body carries the server's pid, the served project file path and the object presence
// bitmap.
Verdict Dispatcher::Hello(ClientContext& client, ByteReader& in, ByteWriter& out) {
    uint32_t magic = in.U32();
    uint16_t version = in.U16();
    std::string program = in.Text(kMaxNameLength);
    if (!in.Ok() || magic != kMagic || client.greeted) return kMalformed;
    if (version != kProtocolVersion) {
        Log("pid %u speaks protocol version %u, not %u: refused", client.pid, version,
            kProtocolVersion);
        return kMalformed;
    }
    client.greeted = true;
    client.program = Printable(program);
    out.U32(serverPid_);
    out.Text(state_.Objects().GetProject().file.string());
    out.Bytes(state_.Objects().Presence());
    return 0;
}

// Returns the driver registered under the client's driver name only when its clientId is this
// connection's id, so a name alone does not reach another connection's driver.
Driver* Dispatcher::AttachedDriver(const ClientContext& client) {
    if (client.driver.empty()) return nullptr;
    Driver* driver = state_.FindDriver(client.driver);
    return driver && driver->clientId == client.id ? driver : nullptr;
}

// All fields, including every station number, are parsed and bounds-checked before any state
// changes; stations must be below kAllStations, which SetStationState uses for the driver as a
// whole. Protocol errors close the connection, while a bad name, a driver already on this
// connection or a name attached elsewhere are answered with an error code.
Verdict Dispatcher::AttachDriver(ClientContext& client, ByteReader& in) {
    std::string name = in.Text(kMaxNameLength);
    std::string serverPath = in.Text(kMaxPathLength);
    uint16_t count = in.U16();
    if (!in.Ok() || count > kMaxStationsPerDriver) return kMalformed;
    std::vector<uint16_t> stations;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t station = in.U16();
        if (station >= kAllStations) return kMalformed;
        stations.push_back(station);
    }
    if (!in.Ok()) return kMalformed;
    if (!IsValidName(name)) return NEXA_ERR_ARGUMENT;
    if (!client.driver.empty()) return NEXA_ERR_REFUSED;
    if (!state_.AttachDriver(name, stations, client, WallClockMs())) {
        Log("driver %s (pid %u) refused: the name is attached already", name.c_str(), client.pid);
        return NEXA_ERR_REFUSED;
    }
    client.driver = name;
    Log("driver %s attached (pid %u, %u stations, server path '%s')", name.c_str(), client.pid,
        count, Printable(serverPath).c_str());
    return 0;
}

// Needs the attached driver; the messages still queued for it are dropped and their count logged.
// client.driver is cleared only after the log line that prints it.
Verdict Dispatcher::DetachDriver(ClientContext& client, Driver* driver) {
    if (!driver) return NEXA_ERR_REFUSED;
    size_t dropped = state_.DetachDriver(client, SeenState::kDetached, WallClockMs());
    Log("driver %s detached (%zu queued messages dropped)", client.driver.c_str(), dropped);
    client.driver.clear();
    return 0;
}

// Replies with the number of waiting messages without removing any.
Verdict Dispatcher::QueryQueue(Driver* driver, ByteWriter& out) {
    if (!driver) return NEXA_ERR_REFUSED;
    out.U32(static_cast<uint32_t>(driver->queue.size()));
    return 0;
}

// Pops the oldest message. Body: kind, w1, w2, list kind byte, list length, list bytes, then how
// many messages remain, so a driver can keep reading until that count is 0.
Verdict Dispatcher::ReadQueue(Driver* driver, ByteWriter& out) {
    if (!driver) return NEXA_ERR_REFUSED;
    if (driver->queue.empty()) return NEXA_ERR_EMPTY;
    QueuedMessage message = std::move(driver->queue.front());
    driver->queue.pop_front();
    out.U32(message.kind);
    out.U32(message.w1);
    out.U32(message.w2);
    out.U8(static_cast<uint8_t>(message.listKind));
    out.U32(static_cast<uint32_t>(message.list.size()));
    out.Bytes(message.list);
    out.U32(static_cast<uint32_t>(driver->queue.size()));
    return 0;
}

// The target is a driver by name (empty = the caller's own) or the driver serving a station.
// A message of type 9, 16 or 24 may carry its list; the size must match the message's count.
Verdict Dispatcher::WriteQueue(ClientContext& client, ByteReader& in) {
    // Every field is read first; the enum ranges, hasList being 0 or 1, a list no longer than what
    // remains and a zero length when there is no list are then checked together as protocol rules.
    auto target = static_cast<QueueTarget>(in.U8());
    std::string name = in.Text(kMaxNameLength);
    uint16_t station = in.U16();
    auto end = static_cast<QueueEnd>(in.U8());
    QueuedMessage message;
    message.kind = in.U32();
    message.w1 = in.U32();
    message.w2 = in.U32();
    uint8_t hasList = in.U8();
    uint32_t listBytes = in.U32();
    if (!in.Ok() ||
        static_cast<uint8_t>(target) > static_cast<uint8_t>(QueueTarget::kStationOwner) ||
        static_cast<uint8_t>(end) > static_cast<uint8_t>(QueueEnd::kHead) || hasList > 1 ||
        listBytes > in.Remaining() || (!hasList && listBytes != 0)) {
        return kMalformed;
    }
    // Bytes are consumed even without a list, with listBytes then 0, keeping the reader in step
    // for the AtEnd check in Handle.
    auto list = in.Bytes(listBytes);
    if (hasList) {
        // The list kind comes from the message kind, not from the client; a kind that takes no
        // list, a size that does not fit w1 or an inconsistent FTRANS header is answered
        // NEXA_ERR_ARGUMENT rather than closing the connection.
        message.listKind = ListKindOfMessage(message.kind);
        if (message.listKind == ListKind::kNone ||
            !ListSizeFits(message.listKind, message.w1, list.size()) ||
            (message.listKind == ListKind::kFtrans && !FtransHeaderFits(list))) {
            return NEXA_ERR_ARGUMENT;
        }
        message.list.assign(list.begin(), list.end());
    }
    Driver* driver = nullptr;
    if (target == QueueTarget::kStationOwner) {
        if (station >= kAllStations) return NEXA_ERR_ARGUMENT;
        driver = state_.StationOwner(station);
    } else {
        // An empty name sends to the caller's own driver, which must be attached to this
        // connection.
        driver = name.empty() ? AttachedDriver(client) : state_.FindDriver(name);
    }
    if (!driver) return NEXA_ERR_NO_DRIVER;
    // A full queue refuses the message. overflows is tested before it is incremented, so the first
    // refusal logs and then every 1000th: counts 0, 1000 and 2000 log, the 999 between them do
    // not.
    if (driver->queue.size() >= kMaxQueueMessages) {
        if (driver->overflows++ % 1000 == 0) {
            Log("queue of driver %s is full (%zu messages): message %u from pid %u refused "
                "(%llu refused so far)",
                driver->name.c_str(), kMaxQueueMessages, message.kind & kMsgTypeMask, client.pid,
                static_cast<unsigned long long>(driver->overflows));
        }
        return NEXA_ERR_QUEUE_FULL;
    }
    // kHead puts the message in front of everything waiting, so ReadQueue returns it next.
    if (end == QueueEnd::kHead) {
        driver->queue.push_front(std::move(message));
    } else {
        driver->queue.push_back(std::move(message));
    }
    // Counts accepted messages only; refusals above return before this.
    driver->written++;
    return 0;
}

// Reads exactly kStationTimeBytes and keeps them as one fixed array in ServerState, which
// kGetStationTime returns as is.
Verdict Dispatcher::SetTime(Driver* driver, ByteReader& in) {
    auto raw = in.Bytes(kStationTimeBytes);
    if (!in.Ok()) return kMalformed;
    if (!driver) return NEXA_ERR_REFUSED;
    std::array<uint8_t, kStationTimeBytes> time{};
    std::memcpy(time.data(), raw.data(), time.size());
    state_.SetStationTime(time);
    return 0;
}

// Station kAllStations sets the driver's overall state; any lower station sets its entry in the
// shared station table, cast to a byte.
Verdict Dispatcher::SetStationState(Driver* driver, ByteReader& in) {
    uint16_t station = in.U16();
    uint16_t stationState = in.U16();
    if (!in.Ok()) return kMalformed;
    if (!driver) return NEXA_ERR_REFUSED;
    if (station > kAllStations || stationState > kMaxStationState) return NEXA_ERR_ARGUMENT;
    if (station == kAllStations) {
        driver->overallState = stationState;
    } else {
        state_.StationStates()[station] = static_cast<uint8_t>(stationState);
    }
    return 0;
}

// The record must hold at least an FTRANS header, and the header's ulLength must equal the bytes
// after it: with bytes = sizeof(FTRANS) + 512, ulLength must be 512. Protocol checks run before
// the driver check, so a malformed record closes the connection even when no driver is attached.
Verdict Dispatcher::FtransReceived(Driver* driver, ByteReader& in) {
    int32_t result = in.I32();
    uint32_t bytes = in.U32();
    if (!in.Ok() || bytes > in.Remaining() || bytes < sizeof(FTRANS)) return kMalformed;
    auto record = in.Bytes(bytes);
    FTRANS header;
    std::memcpy(&header, record.data(), sizeof header);
    if (header.ulLength != bytes - sizeof header) return kMalformed;
    if (!driver) return NEXA_ERR_REFUSED;
    // strnlen bounds the name by its array, so a name without a terminating zero still stops
    // inside the header; Printable then replaces control characters.
    driver->ftrans.name =
        Printable(std::string_view(header.achName, strnlen(header.achName, sizeof header.achName)));
    driver->ftrans.length = header.ulLength;
    driver->ftrans.result = result;
    // The driver keeps only the last transfer's name, length and result, plus a running count.
    driver->ftrans.count++;
    Log("driver %s: file transfer '%s' from station %u %s, %u bytes", driver->name.c_str(),
        driver->ftrans.name.c_str(), header.usStation, result == 0 ? "done" : "aborted",
        header.ulLength);
    return 0;
}

// Records the program name against the caller's pid; a false return from ServerState is reported
// as a full table.
Verdict Dispatcher::Watchdog(ClientContext& client, ByteReader& in) {
    std::string program = in.Text(kMaxNameLength);
    if (!in.Ok()) return kMalformed;
    if (!IsValidName(program)) return NEXA_ERR_ARGUMENT;
    if (!state_.Watchdog(program, client.pid, WallClockMs())) {
        Log("watchdog table full: %s (pid %u) not recorded", program.c_str(), client.pid);
        return NEXA_ERR_REFUSED;
    }
    return 0;
}

// The requested path must name the same file as the served project, tried first with ".do"
// appended and then as given. equivalent reports errors through ec instead of throwing, and a path
// that does not exist compares unequal.
Verdict Dispatcher::AttachApp(ClientContext& client, ByteReader& in) {
    std::string name = in.Text(kMaxNameLength);
    std::string path = in.Text(kMaxPathLength);
    if (!in.Ok()) return kMalformed;
    if (!IsValidName(name)) return NEXA_ERR_ARGUMENT;
    if (!client.application.empty()) return NEXA_ERR_REFUSED;
    std::error_code ec;
    const auto& served = state_.Objects().GetProject().file;
    bool same = std::filesystem::equivalent(path + ".do", served, ec) ||
                std::filesystem::equivalent(path, served, ec);
    if (!same) {
        Log("application %s (pid %u) refused: it asks for project '%s', served is '%s'",
            name.c_str(), client.pid, Printable(path).c_str(), served.c_str());
        return NEXA_ERR_REFUSED;
    }
    client.application = name;
    state_.AttachApplication(client, WallClockMs());
    Log("application %s attached (pid %u)", name.c_str(), client.pid);
    return 0;
}

// Records kDetached; client.application is cleared only after the log line that prints it.
Verdict Dispatcher::DetachApp(ClientContext& client) {
    if (client.application.empty()) return NEXA_ERR_REFUSED;
    state_.DetachApplication(client, SeenState::kDetached, WallClockMs());
    Log("application %s detached (pid %u)", client.application.c_str(), client.pid);
    client.application.clear();
    return 0;
}

}  // namespace nexa
