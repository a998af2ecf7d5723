// Reads a recorder file from its bytes: records and the console text between them, in file
// order, until the end or the first damaged place. Any byte string is read safely.
//
// Telling records from text: a record starts where a header of the right shape stands (length 12
// to 1036, receive flag, bus and error flag each 0 or 1, error word bytes 0 without the flag) and
// the whole record is in the file (with the flag, the header's error word is the last two data
// bytes). Console text is tab, line feed, carriage return and the bytes 0x20 to 0x7E and 0x80 to
// 0xFF. A header's second byte (the length's high byte) is at most 4, which no console text
// holds, so a run of text never reads as a record. Only its last byte can, together with the
// first bytes of the record after it (a progress character before a record of 256 to 259 bytes
// on SAP 0 or 1, which the driver does not use, whose next bytes fit a header): then the reading
// whose record is followed by the end, a record or a text byte wins, and the record at the earlier
// place when both are; a wrong choice shows as a damaged place soon after. Bytes that are neither a
// record nor text are damage; so is a header of the right shape whose record is cut short or whose
// error word does not match.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace recdump {

struct RecorderRecord {
    size_t stOffset = 0;  // of the header in the file
    bool bReceived = false;
    uint32_t ulTick = 0;
    uint8_t ucBus = 0;
    uint8_t ucSap = 0;
    std::optional<std::array<uint8_t, 2>> errorWord;
    std::span<const uint8_t> telegram;  // the data without the error word; points into the file
};

struct RecorderText {
    size_t stOffset = 0;
    std::span<const uint8_t> text;  // points into the file
};

using RecorderItem = std::variant<RecorderRecord, RecorderText>;

// Where reading stopped and why.
struct RecorderDamage {
    size_t stOffset = 0;
    std::string reason;
};

// Hands every record and text run to visit in file order; the damage that ended reading early.
std::optional<RecorderDamage> ReadRecorder(std::span<const uint8_t> bytes,
                                           const std::function<void(const RecorderItem&)>& visit);

}  // namespace recdump
