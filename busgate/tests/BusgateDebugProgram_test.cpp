// The debug session and the file transfer end to end: the driver between a private nexad and
// plcsim's stations on a private virtual bus, its keys written to standard input as a script
// would, and files sent to a plcsim station.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "BusgateProgramTest.h"
#include "nexa/nexa_operator.h"

namespace {

constexpr const char* kProject = R"(NEXA-DO 1
station 7 "Mixing plant"
object 700 MX_LEVEL type=2 format=float station=7
)";

class BusgateDebug : public BusgateProgramTest {
protected:
    // One bus; server station 1 is the PLC at bus address 4, station 7 the one at 5.
    void SetUp() override {
        BusgateProgramTest::SetUp();
        std::filesystem::create_directories(dir_ / "inbox");
        WriteBusMap("/CP_L2_1:/FLC bus1 2\n");
        config_.StationAddress[1] = 4;
        config_.StationAddress[7] = 5;
        config_.StationList[0] = 5;
        config_.StationList[1] = 4;
        StartServer(kProject);
    }

    // Keys as a script writes them, then the wait until strShown appears in what the console
    // shows after them: text from before the keys must not satisfy the wait.
    void Type(const std::string& strKeys, const std::string& strShown) {
        const size_t stBefore = DriverOut().size();
        driver_->WriteInput(strKeys);
        ASSERT_TRUE(WaitUntil(
            [&] { return DriverOut().find(strShown, stBefore) != std::string::npos; }, kWaitMs))
            << DriverOut();
    }

    std::optional<int> DriverEnd() { return driver_->Finish(kWaitMs); }

    // A station that takes files into the test's inbox; its log says what it wrote.
    std::string FileStation(const std::string& strSteps = "") const {
        return "station 5 bus1 driver=2 saps=3,8 sap=5 files=" + (dir_ / "inbox").string() + "\n" +
               strSteps + "wait 120000\n";
    }

    // The file station, on the bus before a sender starts: the access request goes out once, to
    // all stations, and one not yet on the bus would never answer it. The log of an earlier
    // station must not answer for this one.
    void StartFileStation(const std::string& strSteps = "") {
        std::filesystem::remove(dir_ / "plc.log");
        StartPlcsim(FileStation(strSteps));
        ASSERT_TRUE(WaitUntil(
            [&] { return PlcLog().find("station 5 joined") != std::string::npos; }, kWaitMs))
            << PlcLog();
    }
};

constexpr const char* kReady = "info with '?'";

bool Has(const std::string& str, const std::string& strPart) {
    return str.find(strPart) != std::string::npos;
}

std::string WithoutDataLogLines(const std::string& strOut) {
    static const std::regex kLine("\r\n[01]:[0-9a-f]{4}  ([0-9a-f]{2} |  )*");
    return std::regex_replace(strOut, kLine, "");
}

// The telegrams of one block type a station received ("rx bus1 DD SS QQ RR 00 00 TT ...").
size_t ReceivedOfType(const std::string& strLog, const std::string& strType) {
    size_t cFound = 0;
    for (size_t st = 0; (st = strLog.find("rx bus1 ", st)) != std::string::npos; st += 8) {
        if (strLog.compare(st + 8 + 18, 2, strType) == 0) ++cFound;
    }
    return cFound;
}

TEST_F(BusgateDebug, InformationPageTestTelegramsAndEsc) {
    StartPlcsim(
        "station 4 bus1 driver=2 saps=3,8 sap=3\n"
        "alive 2\n"
        "wait 120000\n");
    StartDriver({"/D"}, kReady);
    // The driver sends to a station only once it has heard it; its interrogation of all stations
    // (type 17) follows the first answer of station 4, the only one on the bus.
    ASSERT_TRUE(WaitUntil([&] { return ReceivedOfType(PlcLog(), "11") >= 1; }, kWaitMs))
        << PlcLog();

    // "#4" sends the test telegram (type 7: records 2002 and 128) to station 4, as the send view
    // shows; "#5" nothing.
    Type("#5\r#4\r", "00 07 00 08 04 07 d2 00 80");
    ASSERT_TRUE(WaitUntil([&] { return ReceivedOfType(PlcLog(), "07") == 1; }, kWaitMs))
        << PlcLog();
    EXPECT_TRUE(Has(PlcLog(), "07 00 08 04 07 D2 00 80")) << PlcLog();

    Type("?", "Display Info");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Has(DriverOut(), "TeleView:") &&
                   Has(DriverOut().substr(DriverOut().rfind("TeleView:")), "\n\r");
        },
        kWaitMs));
    const std::string strOut = DriverOut();
    const std::string strPage = strOut.substr(strOut.find("\n\rThreads:"));
    for (const char* pszLine : {
             "\n\rThreads:        RcvBus0 SndBus0 Timer   WorkOut \n\r",
             "\n\rL2-BusAddr:     2\n\r",
             "\n\rDoServer:       ok\n\r",
             "\n\rFDLSAP:         2-3, 5-6\n\r",
             "\n\rTeleCount: (00) ",
             "\n\rALifeTele       Delay = 1000  Counter = ",
             "\n\r  StatList:     05 04 \n\r",
             "\n\r  StatAvl:      0000\n\r",
             "\n\r   Recording:   not activated",
             "\n\r   BusView:     bus0   bus1   ",
             "\n\r   TeleView:    long  ALife  Send  Recv  \n\r",
         }) {
        EXPECT_TRUE(Has(strPage, pszLine)) << pszLine << "\nin:" << strPage;
    }
    EXPECT_TRUE(Has(strPage, "\n\rRecv/Send:      Bus0 /CP_L2_1:/FLC (")) << strPage;

    // A lone Esc ends the session.
    driver_->WriteInput("\x1b");
    const auto code = DriverEnd();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(Has(DriverOut(), "\n\r--- end debug session")) << DriverOut();
}

TEST_F(BusgateDebug, ViewsChangeTheConsoleButNotTheRecorder) {
    StartDriver({"/D", "/Frec.bin"}, kReady);
    // Send and receive view off (F1 and F6 as xterm sends them), then a station's traffic.
    Type("\x1bOP\x1b[17~", "--- RecvTele off");
    const size_t stQuietFrom = DriverOut().size();
    StartPlcsim(
        "station 5 bus1 driver=2 saps=3,8 sap=5\n"
        "object 700 float 1.5\n"
        "alive 2\n"
        "value 700 2.75\n"
        "wait 120000\n");
    ASSERT_TRUE(WaitUntil([&] { return ReceivedOfType(PlcLog(), "02") >= 2; }, kWaitMs))
        << PlcLog();
    Type("END\r", "\n\r- closing queue");
    const auto code = DriverEnd();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);

    // Nothing of the traffic on the console after the views went off ...
    const std::string strQuiet = DriverOut().substr(stQuietFrom);
    EXPECT_FALSE(Has(strQuiet, "\r\n0:")) << strQuiet;
    // ... while the recorder (in the TESSERA folder) has the station's value telegram and the
    // driver's alive telegrams to it, after the console text of the keys.
    const std::string strRec = ReadWholeFile(dir_ / "rec.bin");
    const size_t stKeys = strRec.find("\n\r--- RecvTele off");
    ASSERT_NE(stKeys, std::string::npos);
    const std::string strValue("\x05\x00\x0c\x08\x02\xbc", 6);
    const std::string strAliveToStation("\x05\x02", 2);
    EXPECT_NE(strRec.find(strValue, stKeys), std::string::npos);
    // An alive telegram record: header with the receive flag 0 on bus 0, data [5][2]...[2].
    bool bSentAlive = false;
    for (size_t st = strRec.find(strAliveToStation, stKeys); st != std::string::npos && !bSentAlive;
         st = strRec.find(strAliveToStation, st + 1)) {
        bSentAlive =
            st >= 12 && strRec[st - 12] == 24 && strRec[st - 10] == 0 && strRec[st + 6] == 2;
    }
    EXPECT_TRUE(bSentAlive);
}

std::string WriteFile(const std::filesystem::path& file, size_t stLength) {
    std::string strData;
    for (size_t st = 0; st < stLength; ++st)
        strData.push_back(static_cast<char>((st * 7 + 3) & 0xFF));
    std::ofstream(file, std::ios::binary) << strData;
    return strData;
}

TEST_F(BusgateDebug, FileArrivesByteForByte) {
    StartFileStation();
    // Three whole chunks and an odd rest.
    const std::string strData = WriteFile(dir_ / "recipe.dat", 3 * 208 + 5);
    StartDriver({"/x5", (dir_ / "recipe.dat").string()}, "transfer");
    const auto code = DriverEnd();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << DriverOut();
    // ? access, o header, a dot per chunk and one for the end of the file, c close; the
    // datalogger's lines come in between.
    EXPECT_TRUE(Has(WithoutDataLogLines(DriverOut()), "\n\r?o.....c\n\r transfer ok "))
        << DriverOut();
    EXPECT_EQ(ReadWholeFile(dir_ / "inbox" / "recipe.dat"), strData) << PlcLog();
    EXPECT_TRUE(Has(PlcLog(), "file 5 received recipe.dat 629 bytes")) << PlcLog();
}

TEST_F(BusgateDebug, RefusedAccessAndFailingChunkEndTheRunWithAnError) {
    const struct {
        const char* pszStep;
        const char* pszOut;
    } kCases[] = {
        {"files refuse\n", "\n\r*** file transfer refused by station 5"},
        {"files fail-chunk 2\n", "\n\rtransfer stoped"},
        {"files error 2\n", "\n\r*** error file transfer open"},
    };
    WriteFile(dir_ / "recipe.dat", 500);
    for (const auto& c : kCases) {
        StartFileStation(c.pszStep);
        StartDriver({"/x5", (dir_ / "recipe.dat").string()}, "\n\r?");
        const auto code = DriverEnd();
        ASSERT_TRUE(code.has_value()) << c.pszStep;
        EXPECT_NE(*code, 0) << c.pszStep << DriverOut();
        EXPECT_TRUE(Has(DriverOut(), c.pszOut)) << c.pszStep << DriverOut();
        EXPECT_FALSE(Has(DriverOut(), "transfer ok")) << c.pszStep;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "inbox" / "recipe.dat")) << c.pszStep;
        plcsim_.reset();
    }
}

// A station's file reaches the transfer record the server handed over (driver message 24), and
// the record goes back to the server when the close record matches.
TEST_F(BusgateDebug, FileFromAStationFillsTheServersRecord) {
    StartDriver({"/D"}, kReady);
    std::vector<uint8_t> vecRecord(24 + 64, 0);
    vecRecord[16] = 7;   // server station 7: bus address 5
    vecRecord[20] = 64;  // capacity
    ASSERT_EQ(nexa::op::WriteMessage({"BUSGATE"}, false, 24, 0, 0, true, vecRecord), 0);
    const std::string strName =
        "61 2E 74 78 74 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 ";
    StartPlcsim(
        "station 5 bus1 driver=2 saps=3,8 sap=5\n"
        "wait 500\n"
        "send 02 05 00 00 00 00 18 00 10 00 01 00 00 00 0C 00 01 00 00 00 03 00\n"
        "wait 200\n"
        "send 02 05 01 00 00 00 18 00 26 00 02 00 00 00 22 00 " +
        strName +
        "00 00 00 00\n"
        "wait 200\n"
        "send 02 05 02 00 00 00 18 00 20 00 03 00 00 00 1C 00 01 00 00 00 00 00 00 00 05 00 00 00 "
        "C7 09 00 90 68 65 6C 6C 6F 00\n"
        "wait 200\n"
        "send 02 05 03 00 00 00 18 00 2A 00 04 00 00 00 26 00 " +
        strName +
        "05 00 00 00 05 00 00 00\n"
        "wait 60000\n");
    const auto received = [&] {
        std::vector<nexa::op::DriverRow> rows;
        if (nexa::op::ListDrivers(rows) != 0) return false;
        return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
            return row.ftransCount == 1 && row.ftransName == "a.txt" && row.ftransLength == 5 &&
                   row.ftransResult == 0;
        });
    };
    ASSERT_TRUE(WaitUntil(received, kWaitMs)) << DriverOut() << PlcLog();
    for (const char* pszText :
         {"\n\r-filetransfer access", "\n\r-filetransfer data", "\n\r-filetransfer close"}) {
        EXPECT_TRUE(Has(DriverOut(), pszText)) << pszText;
    }
    // Granted with the partner SAP, header accepted, close accepted.
    ASSERT_TRUE(WaitUntil([&] { return Has(PlcLog(), "0C 00 05 00 00 00 08 00"); }, kWaitMs))
        << PlcLog();
    EXPECT_TRUE(Has(PlcLog(), "0C 00 02 00 00 00 08 00")) << PlcLog();
    EXPECT_TRUE(Has(PlcLog(), "0C 00 04 00 00 00 08 00")) << PlcLog();
}

}  // namespace
