/*
 * Turns the items of a recorder file into printable lines. DumpRecorder gives ReadRecorder a
 * visitor that appends each item's line and a newline. Lines for items read before any damage
 * therefore stay in out, while the damage itself comes back as the result. ItemLine sends records
 * to RecordLine and text runs to TextLine.
 */
#include "RecorderLines.h"

#include <cstdio>

namespace recdump {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// High nibble first, so 0xA7 appends "a7".
void AppendHex(std::string& text, uint8_t uc) {
    text += kDigits[uc >> 4];
    text += kDigits[uc & 15];
}

}  // namespace

std::string RecordLine(const RecorderRecord& record) {
    char szHead[64];
    // %05u pads the tick to at least five digits, so tick 42 prints as 00042. A full 32-bit tick
    // still fits easily in the 64-byte head.
    std::snprintf(szHead, sizeof szHead, "%05u bus%u %s sap %u", record.ulTick, record.ucBus,
                  record.bReceived ? "rx" : "tx", record.ucSap);
    std::string line = szHead;
    for (uint8_t uc : record.telegram) {
        line += ' ';
        AppendHex(line, uc);
    }
    // The reader leaves the error word's bytes out of telegram, so they appear only once, after
    // the "error" marker.
    if (record.errorWord) {
        line += " error ";
        AppendHex(line, (*record.errorWord)[0]);
        line += ' ';
        AppendHex(line, (*record.errorWord)[1]);
    }
    return line;
}

std::string TextLine(std::span<const uint8_t> text) {
    std::string line = "text \"";
    for (uint8_t uc : text) {
        switch (uc) {
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            case '"':
            case '\\':
                line += '\\';
                line += static_cast<char>(uc);
                break;
            default:
                // Anything else outside printable ASCII is escaped byte by byte, so 0x7F becomes
                // \x7f and each byte of a multi-byte UTF-8 character gets its own \xhh.
                if (uc >= 0x20 && uc < 0x7F) {
                    line += static_cast<char>(uc);
                } else {
                    line += "\\x";
                    AppendHex(line, uc);
                }
        }
    }
    return line + '"';
}

std::string ItemLine(const RecorderItem& item) {
    if (const auto* pRecord = std::get_if<RecorderRecord>(&item)) return RecordLine(*pRecord);
    return TextLine(std::get<RecorderText>(item).text);
}

std::optional<RecorderDamage> DumpRecorder(std::span<const uint8_t> bytes, std::string& out) {
    return ReadRecorder(bytes, [&](const RecorderItem& item) {
        out += ItemLine(item);
        out += '\n';
    });
}

}  // namespace recdump
