// Recorder files written by the test, read back as lines: records, text between them, and the
// damaged places where reading stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecorderLines.h"

namespace recdump {
namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    bool bReceived = false;
    uint32_t ulTick = 0;
    uint8_t ucBus = 0;
    uint8_t ucSap = 3;
    Bytes telegram;
    std::optional<std::array<uint8_t, 2>> errorWord;
};

// A record as the driver writes it: header, telegram, then the error word when there is one.
Bytes Record(const Entry& entry) {
    Bytes data = entry.telegram;
    if (entry.errorWord) data.insert(data.end(), entry.errorWord->begin(), entry.errorWord->end());
    const size_t stLength = data.size() + 12;
    Bytes record(stLength, 0);
    record[0] = static_cast<uint8_t>(stLength);
    record[1] = static_cast<uint8_t>(stLength >> 8);
    record[2] = entry.bReceived ? 1 : 0;
    for (int i = 0; i < 4; ++i) record[3 + i] = static_cast<uint8_t>(entry.ulTick >> (8 * i));
    record[7] = entry.ucBus;
    record[8] = entry.ucSap;
    if (entry.errorWord) {
        record[9] = 1;
        record[10] = (*entry.errorWord)[0];
        record[11] = (*entry.errorWord)[1];
    }
    std::copy(data.begin(), data.end(), record.begin() + 12);
    return record;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

struct Dump {
    std::string lines;
    std::optional<RecorderDamage> damage;
};

Dump Read(const Bytes& bytes) {
    Dump dump;
    dump.damage = DumpRecorder(bytes, dump.lines);
    return dump;
}

const Bytes kAlive = {2, 1, 7, 0, 0, 0, 2, 0, 6, 2, 2, 0};

TEST(RecorderReader, RecordsAndTextRunsBecomeOneLineEach) {
    Bytes full(1024, 0xA5);  // the longest record
    const Bytes file = Join({
        Text("\n\r--- recorder start"),
        Record({false, 12345, 0, 3, kAlive, std::nullopt}),
        Record({true, 4000000000u, 1, 9, {5, 2, 0, 0, 0, 0}, std::array<uint8_t, 2>{0x80, 0x11}}),
        Text("."),  // a progress character between records
        Record({false, 7, 1, 20, {}, std::nullopt}),
        Text("\n\rsaid \"hi\"\\\t\xE4"),
        Record({true, 0, 0, 3, full, std::nullopt}),
    });
    const Dump dump = Read(file);
    EXPECT_FALSE(dump.damage);
    std::string fullHex;
    for (int i = 0; i < 1024; ++i) fullHex += " a5";
    EXPECT_EQ(dump.lines,
              "text \"\\n\\r--- recorder start\"\n"
              "12345 bus0 tx sap 3 02 01 07 00 00 00 02 00 06 02 02 00\n"
              "4000000000 bus1 rx sap 9 05 02 00 00 00 00 error 80 11\n"
              "text \".\"\n"
              "00007 bus1 tx sap 20\n"
              "text \"\\n\\rsaid \\\"hi\\\"\\\\\\t\\xe4\"\n"
              "00000 bus0 rx sap 3" +
                  fullHex + "\n");
    EXPECT_FALSE(Read({}).damage);
    EXPECT_EQ(Read({}).lines, "");
}

TEST(RecorderReader, ReadingStopsAtTheDamagedPlaceAfterTheLinesBefore) {
    const Bytes good = Record({false, 1, 0, 3, kAlive, std::nullopt});
    const std::string goodLine = "00001 bus0 tx sap 3 02 01 07 00 00 00 02 00 06 02 02 00\n";
    const Bytes truncated(good.begin(), good.end() - 1);
    Bytes badBus = good;
    badBus[7] = 2;
    Bytes tooLong = good;
    tooLong[0] = 0xD0;  // 2000: the low byte passes as 8-bit text, the high one does not
    tooLong[1] = 0x07;
    Bytes wrongErrorWord = Record({true, 1, 0, 3, kAlive, std::array<uint8_t, 2>{1, 2}});
    wrongErrorWord[11] = 3;
    const Bytes noErrorWord = {12, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0};
    const struct {
        const char* pszWhat;
        Bytes bytes;      // after a good record and a text run
        size_t stOffset;  // from the start of these bytes
        const char* pszReason;
    } kCases[] = {
        {"truncated record", truncated, 0, "record of 24 bytes, 23 left in the file"},
        {"header cut short", Bytes(good.begin(), good.begin() + 9), 0,
         "record header cut short by the end"},
        {"bus 2", badBus, 0, "byte 0x18 is neither part of a record nor console text"},
        {"length 2000", tooLong, 1, "byte 0x07 is neither part of a record nor console text"},
        {"error word not the data's end", wrongErrorWord, 0,
         "record whose error word is not the end of its data"},
        {"error flag without error word", noErrorWord, 0,
         "record with an error flag but no error word"},
        {"control byte in text", Text("ok\x01 more"), 2,
         "byte 0x01 is neither part of a record nor console text"},
    };
    for (const auto& c : kCases) {
        const Bytes file = Join({good, Text("\n\rx"), c.bytes});
        const Dump dump = Read(file);
        ASSERT_TRUE(dump.damage) << c.pszWhat;
        EXPECT_EQ(dump.damage->stOffset, good.size() + 3 + c.stOffset) << c.pszWhat;
        EXPECT_EQ(dump.damage->reason, c.pszReason) << c.pszWhat;
        std::string before = goodLine + "text \"\\n\\rx";
        if (c.stOffset > 0) {
            before +=
                std::string(c.bytes.begin(), c.bytes.begin() + c.stOffset) == "ok" ? "ok" : "\\xd0";
        }
        EXPECT_EQ(dump.lines, before + "\"\n") << c.pszWhat;
    }
}

// A progress character before a record of 256 to 259 bytes on SAP 0 makes a header of the right
// shape with the record's first bytes: '.' and the length's low byte 0 give 46, the length's high
// byte 1 is a receive flag. Only the reading from the record's own header is followed by what may
// follow a record.
TEST(RecorderReader, ATextByteBeforeARecordStaysText) {
    Bytes telegram(244, 0x20);
    telegram[33] = 0x01;  // where the 46-byte reading would end
    const Bytes record = Record({false, 0, 0, 0, telegram, std::nullopt});
    const Bytes file = Join({Text("."), record, Text("\n\r--- end")});
    const Dump dump = Read(file);
    EXPECT_FALSE(dump.damage) << dump.damage->reason;
    EXPECT_EQ(dump.lines.substr(0, 32), "text \".\"\n00000 bus0 tx sap 0 20 ");
    EXPECT_TRUE(dump.lines.ends_with("\ntext \"\\n\\r--- end\"\n")) << dump.lines;
}

}  // namespace
}  // namespace recdump
