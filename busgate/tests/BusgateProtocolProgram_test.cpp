// Busgate end to end: a private nexad, the driver and plcsim's PLC stations on private virtual
// buses. Values and states reach their objects, the operator's writes and acknowledgements reach
// the stations, stations that fall silent are reported and interrogated when they return, traffic
// moves to the other bus, broadcasts are acknowledged alone or combined, and a flood loses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BusgateProgramTest.h"
#include "nexa/nexa_operator.h"

namespace {

// Server stations 7 and 8 are the PLCs at bus addresses 5 and 6.
constexpr const char* kProject = R"(NEXA-DO 1
station 7 "Mixing plant"
station 8 "Filling line"
object 700 MX_LEVEL type=2 format=float station=7
object 701 MX_COUNT type=5 format=long station=7
object 710 MX_AGITATOR type=16 format=status station=7
object 712 MX_SETPOINT type=3 format=float station=7
object 800 FL_LEVEL type=2 format=float station=8
)";

class BusgateProtocol : public BusgateProgramTest {
protected:
    // Two buses; both PLCs are time masters.
    void SetUp() override {
        BusgateProgramTest::SetUp();
        WriteBusMap("/CP_L2_1:/FLC bus1 2\n/CP_L2_2:/FLC bus2 2\n");
        config_.StationAddress[7] = 5;
        config_.StationAddress[8] = 6;
        config_.StationList[0] = 5;
        config_.StationList[1] = 6;
        config_.TimeMaster[0] = 5;
        config_.TimeMaster[1] = 6;
    }

    // nexad, then Busgate once it has attached and armed its receivers.
    void StartServerAndDriver(const std::string& strProject = kProject) {
        StartServer(strProject);
        StartDriver({}, "Queue BUSGATE created");
    }

    void FinishPlcsim() {
        const auto code = plcsim_->Finish(120000);
        ASSERT_TRUE(code.has_value()) << PlcLog();
        EXPECT_EQ(*code, 0) << ReadWholeFile(dir_ / "plc.err");
    }

    std::string PlcOut() const { return ReadWholeFile(dir_ / "plc.out"); }

    bool PlcLogHas(const std::string& strText) const {
        return PlcLog().find(strText) != std::string::npos;
    }

    int Nexa(const std::vector<std::string>& vecArgs) {
        return RunToEnd(NEXA_EXE, vecArgs, dir_ / "nexa.out", dir_ / "nexa.err", kWaitMs);
    }

    nexa::op::ObjectRow Object(uint16_t usNumber) {
        std::vector<nexa::op::ObjectRow> rows;
        EXPECT_EQ(nexa::op::ListObjects(usNumber, 1, rows), 0);
        return rows.empty() ? nexa::op::ObjectRow{} : rows.front();
    }

    int StationState(uint16_t usStation) {
        std::vector<nexa::op::StationRow> rows;
        if (nexa::op::ListStations(rows) != 0) return -1;
        for (const auto& row : rows) {
            if (row.number == usStation) return row.state;
        }
        return -1;
    }

    // Telegrams of one block type that a station received, as logged by plcsim.
    std::vector<std::string> Received(const std::string& strBus, uint8_t ucType) const {
        std::vector<std::string> vecLines;
        std::istringstream in(PlcLog());
        char szType[4];
        std::snprintf(szType, sizeof szType, "%02X", ucType);
        for (std::string strLine; std::getline(in, strLine);) {
            // "rx <bus> DD SS QQ RR 00 00 TT ..."
            const std::string strPrefix = "rx " + strBus + " ";
            if (strLine.rfind(strPrefix, 0) == 0 && strLine.size() >= strPrefix.size() + 20 &&
                strLine.compare(strPrefix.size() + 18, 2, szType) == 0) {
                vecLines.push_back(strLine.substr(strPrefix.size()));
            }
        }
        return vecLines;
    }
};

constexpr const char* kStation5 =
    "station 5 bus1 driver=2 saps=3,8 sap=5\n"
    "object 700 float 1.5\n"
    "object 701 int 0\n"
    "object 710 int 0\n"
    "object 712 float 40\n";

TEST_F(BusgateProtocol, ValuesStatesWritesAndAcknowledgementsTravelBothWays) {
    StartServerAndDriver();
    StartPlcsim(std::string(kStation5) +
                "wait 300\n"
                "value 700 2.75\n"
                "value 701 -1234 word=7\n"
                "status 710 5 3\n"
                "string 700 \"level ok\"\n"
                "wait 60000\n");
    ASSERT_TRUE(WaitUntil([&] { return Object(700).text == "level ok"; }, kWaitMs)) << PlcLog();

    // The 4 bytes travel once as the PLC's float and once as the plain integer.
    const auto level = Object(700);
    ASSERT_EQ(level.value.ulCount, 2u);
    EXPECT_EQ(level.value.atfPairs[0].ulTag, uint32_t{NEXA_TAG_FLOAT});
    float fLevel;
    std::memcpy(&fLevel, &level.value.atfPairs[0].ulData, 4);
    EXPECT_EQ(fLevel, 2.75f);
    EXPECT_EQ(level.value.atfPairs[1].ulTag, uint32_t{NEXA_TAG_LONG});
    EXPECT_EQ(level.value.atfPairs[1].ulData, 0x02580000u);
    EXPECT_EQ(level.text, "level ok");
    EXPECT_EQ(static_cast<int32_t>(Object(701).value.atfPairs[1].ulData), -1234);
    nexa::op::ObjectDetail detail;
    ASSERT_EQ(nexa::op::ShowObject(701, detail), 0);
    EXPECT_EQ(detail.word, 7u);
    EXPECT_EQ(Object(710).value.atfPairs[1].ulData, 3u);

    // The operator's write reaches the PLC in its float format (41.5 = 0.6484375 * 2^6) and comes
    // back as the PLC's value.
    ASSERT_EQ(Nexa({"set", "712", "41.5"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Received("bus1", 23).empty(); }, kWaitMs)) << PlcLog();
    EXPECT_EQ(Received("bus1", 23).front().substr(18), "17 00 0A 06 02 C8 06 53 00 00");
    ASSERT_TRUE(
        WaitUntil([&] { return Object(712).value.atfPairs[1].ulData == 0x06530000u; }, kWaitMs));

    // An acknowledgement of two objects of the station is one telegram with two records.
    ASSERT_EQ(Nexa({"ack", "710", "700"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Received("bus1", 9).empty(); }, kWaitMs)) << PlcLog();
    EXPECT_EQ(Received("bus1", 9).front().substr(18), "09 00 08 02 02 C6 02 BC");
}

TEST_F(BusgateProtocol, SilentStationIsReportedLostAndInterrogatedWhenItReturns) {
    StartServerAndDriver();
    StartPlcsim(std::string(kStation5) + "wait 120000\n");
    ASSERT_TRUE(WaitUntil([&] { return StationState(7) == 1; }, kWaitMs)) << PlcLog();
    ASSERT_EQ(Nexa({"stations"}), 0);

    // Silent: no answers, no alive telegrams; after three alive intervals the station is lost.
    plcsim_.reset();
    ASSERT_TRUE(WaitUntil([&] { return StationState(7) == 0; }, kWaitMs));

    // Back: its state returns and a general interrogation brings the objects' initial updates.
    StartPlcsim(std::string(kStation5) + "wait 120000\n");
    ASSERT_TRUE(WaitUntil([&] { return StationState(7) == 1; }, kWaitMs)) << PlcLog();
    ASSERT_TRUE(WaitUntil([&] { return !Received("bus1", 17).empty(); }, kWaitMs)) << PlcLog();
    ASSERT_TRUE(WaitUntil(
        [&] {
            nexa::op::ObjectDetail detail;
            return nexa::op::ShowObject(712, detail) == 0 && detail.hasInitial;
        },
        kWaitMs));
}

TEST_F(BusgateProtocol, TrafficMovesToTheOtherBusWhenOneIsCut) {
    config_.BoardLetter[1] = 'B';
    StartServerAndDriver();
    StartPlcsim(
        "station 5 bus1,bus2 driver=2 saps=3,8 sap=5\n"
        "object 712 float 40\n"
        "wait 120000\n");
    ASSERT_TRUE(WaitUntil([&] { return StationState(7) == 3; }, kWaitMs)) << PlcLog();

    // The station leaves bus 1: its state drops to bus 2 alone, and writes go there.
    std::ofstream(dir_ / "cut.scn") << "";
    plcsim_.reset();
    StartPlcsim(
        "station 5 bus1,bus2 driver=2 saps=3,8 sap=5\n"
        "object 712 float 40\n"
        "cut bus1\n"
        "wait 120000\n");
    ASSERT_TRUE(WaitUntil([&] { return StationState(7) == 2; }, kWaitMs)) << PlcLog();
    ASSERT_EQ(Nexa({"set", "712", "41.5"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Received("bus2", 23).empty(); }, kWaitMs)) << PlcLog();
    EXPECT_TRUE(Received("bus1", 23).empty());
}

// Three broadcasts of one station within the acknowledgement delay share one acknowledgement
// telegram; below 20 ms each is acknowledged at once on its own. Raw sends are not repeated, so
// they leave the driver time to arm its receive resource again (a broadcast that finds none is
// lost on the bus), and the delay of a second leaves room for that.
TEST_F(BusgateProtocol, BroadcastsAreAcknowledgedAloneOrCombined) {
    struct Case {
        uint16_t usAckDelay;
        std::vector<std::string> vecAcks;  // records of each acknowledgement telegram
    };
    const Case aCases[] = {
        {19, {"05 11 00 00", "05 12 00 00", "05 13 00 00"}},
        {1000, {"05 11 00 00 05 12 00 00 05 13 00 00"}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.usAckDelay);
        config_.AckDelay = c.usAckDelay;
        StartServerAndDriver();
        StartPlcsim(
            "station 5 bus1 driver=2 saps=3,8 sap=5\n"
            "object 700 float 0\n"
            "wait 300\n"
            "send 7F 05 11 00 00 00 05 00 0C 08 02 BC 01 40 00 00 00 00\n"
            "wait 100\n"
            "send 7F 05 12 00 00 00 05 00 0C 08 02 BC 02 40 00 00 00 00\n"
            "wait 100\n"
            "send 7F 05 13 00 00 00 05 00 0C 08 02 BC 03 40 00 00 00 00\n"
            "wait 60000\n");
        ASSERT_TRUE(
            WaitUntil([&] { return Received("bus1", 1).size() >= c.vecAcks.size(); }, kWaitMs))
            << PlcLog();
        std::vector<std::string> vecRecords;
        for (const std::string& strAck : Received("bus1", 1))
            vecRecords.push_back(strAck.substr(30));
        EXPECT_EQ(vecRecords, c.vecAcks);
        TearDown();
        SetUp();
        config_.AckDelay = 0;
    }
}

// 8 stations send 1,250 value telegrams each as fast as the driver takes them: every value a
// station saw confirmed reaches its object exactly once, the last one last.
TEST_F(BusgateProtocol, FloodFromEightStationsLosesNothing) {
    constexpr int kStations = 8;
    constexpr int kEach = 1250;
    std::string strProject = "NEXA-DO 1\n";
    std::string strScenario;
    config_.PlcCount = kStations;
    for (int i = 0; i < kStations; ++i) {
        const int nStation = 10 + i, nAddress = 20 + i, nObject = 1000 + i;
        strProject += "station " + std::to_string(nStation) + " \"PLC\"\n";
        strProject += "object " + std::to_string(nObject) + " P" + std::to_string(i) +
                      " type=2 format=long station=" + std::to_string(nStation) + "\n";
        config_.StationAddress[nStation] = static_cast<uint8_t>(nAddress);
        config_.StationList[i] = static_cast<uint8_t>(nAddress);
        strScenario += "station " + std::to_string(nAddress) + " bus1 driver=2 saps=3," +
                       std::to_string(kStations + 6) + " sap=" + std::to_string(5 + i) +
                       " ackms=20 repeats=255\nobject " + std::to_string(nObject) + " int 0\n";
    }
    config_.StationAddress[7] = config_.StationAddress[8] = 0;
    for (int i = 0; i < kStations; ++i) {
        strScenario +=
            "use " + std::to_string(20 + i) + "\nrate 2000/s " + std::to_string(kEach) + "\n";
    }
    strScenario += "end\n";
    StartServerAndDriver(strProject);
    StartPlcsim(strScenario);
    FinishPlcsim();
    // Beside the values, each initial update a station sent (it answers every interrogation) is
    // one update of its object.
    const std::string strLog = PlcLog();
    const auto initialUpdates = [&](int i) {
        char szHead[32];
        std::snprintf(szHead, sizeof szHead, "tx bus1 02 %02X ", 20 + i);
        uint32_t cInitial = 0;
        for (size_t pos = strLog.find(szHead); pos != std::string::npos;
             pos = strLog.find(szHead, pos + 1)) {
            if (strLog.compare(pos + 17, 15, "00 00 00 11 00 ") == 0) ++cInitial;
        }
        return cInitial;
    };
    // Every value the stations saw confirmed is on its way through the driver: wait for the last.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (int i = 0; i < kStations; ++i) {
                const auto row = Object(static_cast<uint16_t>(1000 + i));
                if (row.updates < kEach + initialUpdates(i)) return false;
            }
            return true;
        },
        kWaitMs));
    const std::string strCounters = PlcOut();
    for (int i = 0; i < kStations; ++i) {
        const auto row = Object(static_cast<uint16_t>(1000 + i));
        EXPECT_EQ(row.updates, uint32_t(kEach) + initialUpdates(i)) << row.pointId;
        EXPECT_EQ(row.value.atfPairs[1].ulData, uint32_t(kEach)) << row.pointId;
        // Nothing a station sent was given up.
        const size_t posCounters = strCounters.find("counters " + std::to_string(20 + i) + ":");
        ASSERT_NE(posCounters, std::string::npos) << strCounters;
        const std::string strLine =
            strCounters.substr(posCounters, strCounters.find('\n', posCounters) - posCounters);
        EXPECT_NE(strLine.find(" lost 0 "), std::string::npos) << strLine;
    }
}

}  // namespace
