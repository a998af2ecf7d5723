// Reading the driver's section of Tessera2000.ini.
#include "CanSettings.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RecordingErrorHandler.h"
#include "TempDir.h"

namespace {

class CanSettingsTest : public PoolTest {
protected:
    // An empty path means no temporary folder was made, and every test needs one.
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder"; }

    void WriteIni(const std::string& body) {
        // The [Other] section with its own DoPath comes first, so a test passes only if the reader
        // keeps to [CellbridgeSettings].
        std::ofstream(ini_) << "[Other]\nDoPath=/elsewhere\n[CellbridgeSettings]\n" << body;
    }

    TempDir tempDir_{"cellbridge_settings_"};
    const std::filesystem::path dir_ = tempDir_.Path();
    const std::filesystem::path ini_ = dir_ / "Tessera2000.ini";
    RecordingErrorHandler handler_;
};

TEST_F(CanSettingsTest, ReadsTheStationPairsUpToTheFirstGap) {
    // Pairs 1 and 2 are read. Pair 3 is missing, so pair 4 is never reached. A PccNo of 0 is
    // accepted as a value.
    WriteIni(
        "ScanCycle=200\nCallDelay=10\nDoPath=/plant/project\n"
        "StationNo1=3\nPccNo1=1\nStationNo2=3\nPccNo2=0\nStationNo4=7\nPccNo4=2\n"
        "ErrObj_Sttn3_Stack2=BAT_STACK2_ERR\n");
    CanSettings settings(handler_, ini_.c_str());
    settings.ReadSettings();
    EXPECT_TRUE(handler_.messages.empty());
    EXPECT_EQ(settings.GetScanCycle(), 200);
    EXPECT_EQ(settings.GetCallDelay(), 10);
    EXPECT_STREQ(settings.GetDoPath(), "/plant/project");
    const KrAnything stations = settings.GetStationNos();
    const KrAnything pccs = settings.GetPccNos();
    ASSERT_EQ(stations.GetCount(), 2);
    ASSERT_EQ(pccs.GetCount(), 2);
    EXPECT_EQ(stations.GetLong(1), 3);
    EXPECT_EQ(pccs.GetLong(0), 1);
    EXPECT_EQ(pccs.GetLong(1), 0);
    EXPECT_STREQ(settings.GetErrObjName(3, 2), "BAT_STACK2_ERR");
    // Stack 1 of station 3 has no ErrObj key, so its name is empty.
    EXPECT_STREQ(settings.GetErrObjName(3, 1), "");
}

TEST_F(CanSettingsTest, ReportsWhatIsMissingAndGoesOnWithWhatWasRead) {
    struct Case {
        const char* pszIni;
        const char* pszMessage;
        int cStations;
    };
    // Without a DoPath no station is taken, even though pair 1 is present. A StationNo without its
    // PccNo, or a missing first pair, stops reading before any later pair.
    const Case cases[] = {
        {"StationNo1=3\nPccNo1=1\n", "No valid DoPath found in Tessera2000.ini", 0},
        {"DoPath=/p\nStationNo1=3\n", "No valid StationNo / PccNo found in Tessera2000.ini", 0},
        {"DoPath=/p\nPccNo1=1\nStationNo2=3\nPccNo2=1\n",
         "No valid StationNo / PccNo found in Tessera2000.ini", 0},
    };
    for (const Case& c : cases) {
        handler_.messages.clear();
        WriteIni(c.pszIni);
        CanSettings settings(handler_, ini_.c_str());
        settings.ReadSettings();
        // The message list is cleared for each case, so each case must report exactly one message.
        EXPECT_EQ(handler_.messages, std::vector<std::string>{c.pszMessage}) << c.pszIni;
        EXPECT_EQ(settings.GetStationNos().GetCount(), c.cStations) << c.pszIni;
    }
}

TEST_F(CanSettingsTest, TakesThirtyStationsAndWarnsAboutMore) {
    std::string body = "DoPath=/p\n";
    // Writes 31 pairs with station numbers 1..31; only the first 30 are kept, so the last one kept
    // is 30.
    for (int n = 1; n <= 31; ++n) {
        body += "StationNo" + std::to_string(n) + "=" + std::to_string(n) + "\nPccNo" +
                std::to_string(n) + "=1\n";
    }
    WriteIni(body);
    CanSettings settings(handler_, ini_.c_str());
    settings.ReadSettings();
    EXPECT_EQ(handler_.messages,
              std::vector<std::string>{
                  "Warning: Number of stations exceeds 32, skipping futher stations"});
    const KrAnything stations = settings.GetStationNos();
    ASSERT_EQ(stations.GetCount(), 30);
    EXPECT_EQ(stations.GetLong(29), 30);
}

TEST_F(CanSettingsTest, AMissingFileGivesTheDefaults) {
    // A file that does not exist yields the default scan cycle of 1000 ms and call delay of 500
    // ms, and exactly one internal error is reported.
    CanSettings settings(handler_, (dir_ / "none.ini").c_str());
    settings.ReadSettings();
    EXPECT_EQ(settings.GetScanCycle(), 1000);
    EXPECT_EQ(settings.GetCallDelay(), 500);
    EXPECT_EQ(handler_.messages.size(), 1u);
}

}  // namespace
