// The server protocol. Every message is a frame (wire.h): a 32-bit length, then that many bytes.
// A request is {16-bit op, 16-bit flags, body}; a reply is {32-bit result, body}. A request
// flagged kRequestPosted gets no reply (object updates, so a driver need not wait for each one).
// The first request on a connection is kHello {magic, protocol version, program name}; its reply
// carries the server's pid, the project file and the presence table of the object numbers. The
// body of every request and reply is laid out in the module's README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "nexa/nexa.h"
#include "wire/wire.h"

namespace nexa {

constexpr uint32_t kMagic = 0x4E455841;  // "NEXA"
constexpr uint16_t kProtocolVersion = 1;
constexpr uint32_t kMaxFrame = 256 * 1024;
// A reply's body after its 32-bit result.
constexpr size_t kMaxReplyBody = kMaxFrame - 4;
constexpr uint16_t kRequestPosted = 1;

constexpr size_t kMaxNameLength = 31;  // driver, application and program names
constexpr size_t kMaxPathLength = 4096;
constexpr size_t kMaxStationsPerDriver = 128;
constexpr uint16_t kAllStations = 127;
constexpr uint16_t kMaxStationState = 3;
constexpr uint16_t kNoStation = 0xFFFF;  // the station field of an object that has none
constexpr size_t kMaxQueueMessages = 4096;
constexpr size_t kMaxAcknEntries = 4096;
constexpr size_t kMaxRelLimits = 256;
constexpr size_t kMaxFtransData = 64 * 1024;
constexpr uint32_t kMsPerDay = 86400000;
constexpr size_t kStationTimeBytes = 12;
// The hello reply's table: one bit per object number 0 to 65535, lowest number in bit 0.
constexpr size_t kPresenceBytes = 65536 / 8;
constexpr uint16_t kObjectPage = 256;  // most rows of one kListObjects reply
constexpr size_t kSectionPage = 1000;  // most entries of one kGetSections reply

// Driver message types whose message may carry a list. The type is the low word of the kind,
// the high word its parameter.
constexpr uint32_t kMsgTypeMask = 0xFFFF;
constexpr uint32_t kMsgAckn = 9;
constexpr uint32_t kMsgRelLimits = 16;
constexpr uint32_t kMsgFtrans = 24;

enum class Op : uint16_t {
    kHello = 1,
    // drivers
    kAttachDriver = 10,
    kDetachDriver,
    kQueryQueue,
    kReadQueue,
    kWriteQueue,
    kUpdate,
    kSetTime,
    kGetTime,
    kSetStationState,
    kFtransReceived,
    kWatchdog,
    // applications
    kAttachApp = 30,
    kDetachApp,
    kSetLanguage,
    // queries
    kGetValue = 40,
    kGetStatus,
    kGetObjNum,
    kGetObjInfo,
    kGetText,
    kGetAttribute,
    kGetSections,
    // operator
    kListObjects = 60,
    kListDrivers,
    kListStations,
    kListWatchdogs,
    kListSeen,
    kShutdown,
    kShowObject,
    kGetStationTime,
};

// What an operation may or must do beyond a request answered by its reply.
enum OpProperty : uint8_t {
    // May be flagged kRequestPosted: no reply comes, and a refusal closes the connection.
    kPostable = 1 << 0,
    // An application without a server answers it from its own reading of the DO file.
    kAnswersLocally = 1 << 1,
    // Refused with NEXA_ERR_REFUSED unless the connection has attached a driver.
    kNeedsDriver = 1 << 2,
};

struct OpInfo {
    Op op;
    uint8_t properties;
};

// Every operation once; a number not here is a malformed request.
inline constexpr OpInfo kOperations[] = {
    {Op::kHello, 0},
    {Op::kAttachDriver, 0},
    {Op::kDetachDriver, kNeedsDriver},
    {Op::kQueryQueue, kNeedsDriver},
    {Op::kReadQueue, kNeedsDriver},
    {Op::kWriteQueue, 0},
    {Op::kUpdate, kPostable | kNeedsDriver},
    {Op::kSetTime, kNeedsDriver},
    {Op::kGetTime, 0},
    {Op::kSetStationState, kNeedsDriver},
    {Op::kFtransReceived, kNeedsDriver},
    {Op::kWatchdog, 0},
    {Op::kAttachApp, 0},
    {Op::kDetachApp, 0},
    {Op::kSetLanguage, kAnswersLocally},
    {Op::kGetValue, kAnswersLocally},
    {Op::kGetStatus, kAnswersLocally},
    {Op::kGetObjNum, kAnswersLocally},
    {Op::kGetObjInfo, kAnswersLocally},
    {Op::kGetText, kAnswersLocally},
    {Op::kGetAttribute, kAnswersLocally},
    {Op::kGetSections, kAnswersLocally},
    {Op::kListObjects, kAnswersLocally},
    {Op::kListDrivers, 0},
    {Op::kListStations, 0},
    {Op::kListWatchdogs, 0},
    {Op::kListSeen, 0},
    {Op::kShutdown, 0},
    {Op::kShowObject, 0},
    {Op::kGetStationTime, 0},
};

// The operation of a request's op field; null when there is none.
const OpInfo* FindOperation(uint16_t op);
bool HasProperty(Op op, OpProperty property);

// What kGetText returns.
enum class TextField : uint8_t { kPointId, kDescr, kTechId, kStationDescr, kPoValAdr };

// What kGetObjInfo returns.
enum class ObjInfoField : uint8_t { kType, kIsRef, kStation };

// What kUpdate changes.
enum class UpdateKind : uint8_t {
    kValue,
    kStatus,
    kString,
    kDelay,
    kLimit,
    kDynLimit,
    kParams,
    kInitial,
    kReceipt,
};

// Which list a queued message carries (its W2 is then the list's handle in the driver).
enum class ListKind : uint8_t { kNone, kAckn, kRelLimits, kFtrans };

// Whose queue kWriteQueue writes: a driver by name, or the driver that serves a station.
enum class QueueTarget : uint8_t { kDriver, kStationOwner };

// Where kWriteQueue puts a message.
enum class QueueEnd : uint8_t { kTail, kHead };

void PutRecord(ByteWriter& out, const FVAL& record);
// Reads a record; fails the reader on a pair count above NEXA_MAX_PAIRS.
FVAL GetRecord(ByteReader& in);
void PutPair(ByteWriter& out, TFVAL pair);
TFVAL GetPair(ByteReader& in);
void PutLimit(ByteWriter& out, const DOLIMIT& limit);
DOLIMIT GetLimit(ByteReader& in);
void PutInitial(ByteWriter& out, const DOINITUPD& init);
// Reads an initial update; fails the reader on a limit count above NEXA_MAX_INIT_LIMITS.
DOINITUPD GetInitial(ByteReader& in);

// The list kind a message type carries, and the list's size check.
ListKind ListKindOfMessage(uint32_t ulKind);
bool ListSizeFits(ListKind kind, uint32_t ulW1, size_t bytes);

// A name the server accepts for drivers, applications and programs: 1 to 31 printable
// characters without blanks.
bool IsValidName(std::string_view name);

}  // namespace nexa
