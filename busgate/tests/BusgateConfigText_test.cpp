// The text form of busgate-config: every field shown, the same bytes built back, faults refused
// with their line.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "BusgateConfig.h"
#include "ConfigText.h"

namespace {

// ShowConfig must give this text back exactly without its first comment line, so the order,
// spacing and spelling of the keys here are the shown form.
constexpr const char* kSample = R"(# the sample plant
OwnAddress = 2
BoardLetter.0 = A
BoardLetter.1 = none
AckDelay = 0
AliveInterval = 2
TimeMaster.0 = 5
TimeMaster.1 = 0
MaxRepeat = 3
RepeatDelay = 100
PartnerCount = 1
PlcCount = 2
SapsPerPlc = 1
Reserved = 0, 0
ReceiveRingSize = 8192
TransmitRingSize = 8192
station.7 = 5
station.8 = 6
station.9 = 9
partners = 9
plcs = 5, 6
ServerPath = /plant/project
)";

// Parse requires success and shows the parser's message on failure; the record is returned either
// way.
BusgateConfig Parse(const std::string& strText) {
    std::istringstream input(strText);
    BusgateConfig config;
    std::string strError;
    EXPECT_TRUE(busgateconfig::ParseConfigText(input, config, strError)) << strError;
    return config;
}

// Refusal requires the text to fail and returns the message, which begins with the line number.
std::string Refusal(const std::string& strText) {
    std::istringstream input(strText);
    BusgateConfig config;
    std::string strError;
    EXPECT_FALSE(busgateconfig::ParseConfigText(input, config, strError)) << strText;
    return strError;
}

TEST(BusgateConfigText, ShowThenWriteGivesTheSameBytes) {
    const BusgateConfig config = Parse(kSample);
    EXPECT_EQ(config.StationAddress[7], 5);
    // StationList holds the partners first, then the PLCs: partners = 9 and plcs = 5, 6 give 9, 5,
    // 6.
    EXPECT_EQ(config.StationList[0], 9);
    EXPECT_EQ(config.StationList[2], 6);
    EXPECT_STREQ(config.ServerPath, "/plant/project");

    uint8_t abFirst[kBusgateConfigSize], abSecond[kBusgateConfigSize];
    EncodeBusgateConfig(config, abFirst);
    const std::string strShown = busgateconfig::ShowConfig(config);
    // The round trip is checked on the encoded bytes, so any field that ShowConfig drops or
    // changes would show up as a difference.
    EncodeBusgateConfig(Parse(strShown), abSecond);
    EXPECT_EQ(std::memcmp(abFirst, abSecond, sizeof(abFirst)), 0) << strShown;
    // The comment line does not survive, so the shown form starts at OwnAddress.
    EXPECT_EQ(strShown, std::string(kSample).substr(std::strlen("# the sample plant\n")));
}

TEST(BusgateConfigText, CountsFollowTheListsWhenLeftOut) {
    const BusgateConfig config =
        Parse("OwnAddress = 3\nBoardLetter.1 = B\nRepeatDelay = 10\nplcs = 4, 5, 6\n");
    // Neither count is given: PartnerCount stays 0 with no partners list, and PlcCount becomes 3
    // from the three plcs entries.
    EXPECT_EQ(config.PartnerCount, 0);
    EXPECT_EQ(config.PlcCount, 3);
    EXPECT_EQ(config.StationList[2], 6);
    // Bus 0 has no board letter, which is allowed because bus 1 has one.
    EXPECT_EQ(config.BoardLetter[0], 0);
}

TEST(BusgateConfigText, FaultsAreRefusedWithTheirLine) {
    const std::string strBase = "OwnAddress = 2\nBoardLetter.0 = A\nRepeatDelay = 100\n";
    const std::pair<std::string, std::string> aCases[] = {
        {"OwnAddress = 0\n", "1: OwnAddress must be a number from 1 to 127, not \"0\""},
        {"OwnAddress = 128\n", "1: OwnAddress must be a number from 1 to 127, not \"128\""},
        {strBase + "RepeatDelay = 9\n", "4: RepeatDelay given twice (first on line 3)"},
        {"RepeatDelay = 501\n", "1: RepeatDelay must be a number from 10 to 500, not \"501\""},
        {"AckDelay = 5001\n", "1: AckDelay must be a number from 0 to 5000, not \"5001\""},
        {"BoardLetter.0 = C\n", "1: BoardLetter.0 must be A, B or none, not \"C\""},
        {"MaxRepeat = 65535\n", "1: MaxRepeat must be a number from 0 to 65534, not \"65535\""},
        {"ReceiveRingSize = 4294967296\n",
         "1: ReceiveRingSize must be a number from 0 to 4294967295, not \"4294967296\""},
        {"station.127 = 5\n", "1: station.127 must be a number from 0 to 126, not \"127\""},
        {"station.x = 5\n", "1: station.x must be a number from 0 to 126, not \"x\""},
        {"plcs = 5, , 6\n", "1: plcs must be a number from 1 to 127, not \"\""},
        {"partners = 200\n", "1: partners must be a number from 1 to 127, not \"200\""},
        {"Reserved = 1\n", "1: Reserved must be two numbers from 0 to 255"},
        {"ServerPath = " + std::string(64, 'p') + "\n", "1: ServerPath longer than 63 characters"},
        {"Owner = 2\n", "1: unknown key \"Owner\""},
        {"\n# note\nOwnAddress 2\n", "3: expected key = value"},
        {strBase + "PlcCount = 2\nplcs = 5\n", "4: PlcCount is 2 but its list holds 1 stations"},
        {strBase + "SapsPerPlc = 255\nplcs = 1\n",
         "5: PlcCount * SapsPerPlc + OwnAddress + 4 (the partner SAP) above 255"},
        {"BoardLetter.0 = A\nRepeatDelay = 100\n", "2: OwnAddress missing (1 to 127)"},
        {"OwnAddress = 2\nRepeatDelay = 100\n",
         "2: no bus has a board letter (BoardLetter.0 or BoardLetter.1 = A or B)"},
        {"OwnAddress = 2\nBoardLetter.0 = A\n", "2: RepeatDelay missing (10 to 500)"},
    };
    // Each refusal must match the expected message exactly, line number included.
    for (const auto& [strText, strError] : aCases) EXPECT_EQ(Refusal(strText), strError) << strText;

    std::string strTooMany = strBase + "plcs = 1";
    for (int i = 0; i < 64; ++i) strTooMany += ", 1";
    EXPECT_EQ(Refusal(strTooMany + "\n"), "4: partners and plcs list more than 64 stations");
}

}  // namespace
