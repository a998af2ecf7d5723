// The console line of a datalogger entry, what the views let through, and the recorder record.
#include "DataLogLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tag packs the channel into the low bits, the error flag into bit 7 and the SAP into the high
// byte: Entry(2, 0x15, ..., true) gives 0x1582.
DataLogEntry Entry(uint8_t ucChannel, uint8_t ucSap, Bytes data, bool bError = false) {
    DataLogEntry entry;
    entry.usTag = static_cast<uint16_t>(ucChannel | (bError ? 0x80 : 0) | (ucSap << 8));
    entry.data = std::move(data);
    return entry;
}

// Bytes 0, 1, 2 and so on in order; past 255 the cast wraps them.
Bytes Counting(size_t stLength) {
    Bytes vec;
    for (size_t st = 0; st < stLength; ++st) vec.push_back(static_cast<uint8_t>(st));
    return vec;
}

TEST(DataLogLine, HexLineWithTimeBlanksAtEightyAndTheErrorPart) {
    DataLogEntry alive = Entry(1, 3, {5, 2, 0x1a, 0, 0, 0, 2, 0, 6, 2, 2, 0});
    // A line opens with CR LF, then the second argument, a colon, channel and SAP as two hex
    // digits each, two blanks, and then each byte as two hex digits followed by a blank.
    EXPECT_EQ(FormatDataLogLine(alive, 0, {}), "\r\n0:0103  05 02 1a 00 00 00 02 00 06 02 02 00 ");
    alive.ulTick = 61234;
    // With the first option set, the tick leads the line: 61234 shows as 01234.
    EXPECT_EQ(FormatDataLogLine(alive, 1, {true, false}).substr(0, 16), "\r\n01234 1:0103  ");

    // 8 characters before the bytes: the 24th byte ends at column 80, where two blanks follow.
    const DataLogEntry wide = Entry(2, 0x15, Counting(30));
    const std::string strLong = FormatDataLogLine(wide, 0, {});
    // Offset 2 + 8 + 23 * 3 = 79 is where the 24th byte, 0x17, starts; it and its blank are
    // followed by two more blanks before 0x18, so 30 bytes give 2 + 8 + 90 + 2 = 100 characters.
    EXPECT_EQ(strLong.substr(2 + 8 + 23 * 3, 8), "17   18 ");
    EXPECT_EQ(strLong.size(), 2 + 8 + 30 * 3 + 2u);
    // The second option cuts the line after column 80, which is the first 82 characters once CR LF
    // is counted.
    const std::string strShort = FormatDataLogLine(wide, 0, {false, true});
    EXPECT_EQ(strShort, strLong.substr(0, 2 + 80));

    // The error word (the last two data bytes) stays on the line while it is short of 61.
    const DataLogEntry failed = Entry(2, 3, {5, 2, 0, 0, 0, 0, 0x00, 0x04}, true);
    // With the error flag, the last two bytes follow "***" instead of being printed as data, and
    // the line ends without a trailing blank.
    EXPECT_EQ(FormatDataLogLine(failed, 0, {}), "\r\n0:0203  05 02 00 00 00 00 *** 00 04");
    Bytes vecLong = Counting(18);  // 8 + 18 * 3 = 62 characters
    vecLong.insert(vecLong.end(), {0x11, 0x03});
    // 8 + 18 * 3 = 62 characters reach past 61, so the error part moves to a new line of its own.
    EXPECT_EQ(FormatDataLogLine(Entry(2, 3, vecLong, true), 0, {}).substr(2 + 62), "\r\n*** 11 03");
    vecLong.erase(vecLong.begin());  // 59 characters
    // Dropping one byte leaves 59 characters, and the error part stays on the line.
    EXPECT_EQ(FormatDataLogLine(Entry(2, 3, vecLong, true), 0, {}).substr(2 + 59), "*** 11 03");
}

TEST(DataLogLine, ViewsAndFilters) {
    const DataLogEntry alive = Entry(1, 3, {5, 2, 0, 0, 0, 0, 2, 0, 6, 2, 2, 0});
    const DataLogEntry value = Entry(1, 3, {2, 6, 0, 0, 0, 0, 5, 0, 12, 8});
    // A default filter lets every entry through, as the first case shows.
    const DataLogFilter kAll;
    // A filter is given as send view, receive view, alive view, a bus mask (mask 1 hides bus 1,
    // mask 2 hides bus 0) and a station; station 0 hides nothing, and the value entry's first data
    // byte counts as destination and its second as source.
    const struct {
        const char* pszCase;
        const DataLogEntry& entry;
        uint8_t ucBus;
        bool bReceived;
        DataLogFilter filter;
        bool bShown;
    } kCases[] = {
        {"everything on", value, 0, false, kAll, true},
        {"send view off, sent", value, 0, false, {false, true, true, 3, 0}, false},
        {"send view off, received", value, 0, true, {false, true, true, 3, 0}, true},
        {"receive view off, received", value, 0, true, {true, false, true, 3, 0}, false},
        {"alive view off, alive", alive, 0, true, {true, true, false, 3, 0}, false},
        {"alive view off, value", value, 0, true, {true, true, false, 3, 0}, true},
        {"bus 1 hidden", value, 1, true, {true, true, true, 1, 0}, false},
        {"bus 0 hidden, bus 0", value, 0, true, {true, true, true, 2, 0}, false},
        {"station 6 as source", value, 0, true, {true, true, true, 3, 6}, true},
        {"station 2 as destination", value, 0, true, {true, true, true, 3, 2}, true},
        {"station 5 in neither", value, 0, true, {true, true, true, 3, 5}, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DataLogShown(c.entry, c.ucBus, c.bReceived, c.filter), c.bShown) << c.pszCase;
    }
}

// The record is a 12-byte header and then the data: the record length (20 = 12 + 8), a zero, the
// direction (0 sent, 1 received), the tick in little-endian order, bus, SAP, the error flag and
// the error word; without the error flag the flag and the word are zero.
TEST(Recorder, RecordHeaderCarriesDirectionTimeBusSapAndErrorWord) {
    DataLogEntry failed = Entry(2, 0x15, {5, 2, 0, 0, 0, 0, 0x00, 0x04}, true);
    failed.ulTick = 0x01020304;
    EXPECT_EQ(RecorderRecord(failed, 1, false),
              (Bytes{20,   0,    0, 0x04, 0x03, 0x02, 0x01, 1, 0x15, 1,
                     0x00, 0x04, 5, 2,    0,    0,    0,    0, 0x00, 0x04}));
    const DataLogEntry received = Entry(1, 3, {2, 5, 0, 0, 0, 0});
    EXPECT_EQ(RecorderRecord(received, 0, true),
              (Bytes{18, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 5, 0, 0, 0, 0}));
}

}  // namespace
