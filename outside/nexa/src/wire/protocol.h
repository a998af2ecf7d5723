// The server protocol. Every message is a frame: a 32-bit length, then that many bytes.
// A request is {16-bit op, 16-bit flags, body}; a reply is {32-bit result, body}. A request
// flagged kPosted gets no reply (object updates, so a driver need not wait for each one). The
// first request on a connection is kHello {magic, protocol version, program name}; its reply
// carries the server's pid, the project file and the presence table of the object numbers.
#pragma once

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
constexpr size_t kMaxQueueMessages = 4096;
constexpr size_t kMaxAcknEntries = 4096;
constexpr size_t kMaxRelLimits = 256;
constexpr size_t kMaxFtransData = 64 * 1024;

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

// What kGetText returns.
enum class TextField : uint8_t { kPointId, kDescr, kTechId, kStationDescr, kPoValAdr };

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

// Where kWriteQueue puts a message.
enum class QueueEnd : uint8_t { kTail, kHead };

void PutRecord(ByteWriter& out, const FVAL& record);
// Reads a record; fails the reader on a pair count above NEXA_MAX_PAIRS.
FVAL GetRecord(ByteReader& in);
void PutPair(ByteWriter& out, TFVAL pair);
TFVAL GetPair(ByteReader& in);
void PutLimit(ByteWriter& out, const DOLIMIT& limit);
DOLIMIT GetLimit(ByteReader& in);

// The list kind a message type carries, and the list's size check.
ListKind ListKindOfMessage(uint32_t ulKind);
bool ListSizeFits(ListKind kind, uint32_t ulW1, size_t bytes);

// A name the server accepts for drivers, applications and programs: 1 to 31 printable
// characters without blanks.
bool IsValidName(std::string_view name);

}  // namespace nexa
