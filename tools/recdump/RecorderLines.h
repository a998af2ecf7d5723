// The lines recdump prints for the records and text runs of a recorder file.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "RecorderReader.h"

namespace recdump {

// "<tick> bus<0|1> <rx|tx> sap <n> <data bytes>[ error <hh hh>]": the tick in decimal with at
// least five digits, bytes as lower-case hex pairs separated by blanks.
std::string RecordLine(const RecorderRecord& record);

// "text \"...\"": \n, \r, \t, \" and \\ escaped, any other byte outside 0x20..0x7E as \xhh.
std::string TextLine(std::span<const uint8_t> text);

std::string ItemLine(const RecorderItem& item);

// The lines of the whole file, each ending in '\n', appended to out; the damage where reading
// stopped. Takes any bytes: the entry point for fuzzing.
std::optional<RecorderDamage> DumpRecorder(std::span<const uint8_t> bytes, std::string& out);

}  // namespace recdump
