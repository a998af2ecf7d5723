// The printer's settings as read from the INI file.
#include "TeletyperSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kr/KrGranularity.h"

namespace {

namespace fs = std::filesystem;

// Calls KrGranularity::_AllocMem once for the whole suite, before its first test, with 16u << 20 =
// 16 MiB.
class TeletyperSettingsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { KrGranularity::_AllocMem(16u << 20); }
};

TEST_F(TeletyperSettingsTest, NegativeTimeOutCountsAsMissing) {
    // The process id in the name keeps test processes that run at the same time from sharing one
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("teletyper_settings_" + std::to_string(getpid()) + ".ini");
    const struct {
        const char* pszLine;
        int nTimeOut;
    } kCases[] = {
        {"TimeOut=1500", 1500},       {"TimeOut=0", 0},
        {"TimeOut=-1", 2000},         {"TimeOut=-2147483648", 2000},
        {"TimeOut=4294967295", 2000}, {"Speed=1200", 2000},
    };
    for (const auto& c : kCases) {
        // The temporary ofstream is closed at the end of this statement, so the reader sees the
        // whole line.
        std::ofstream(file) << "[Teletyper]\n" << c.pszLine << "\n";
        // Each negative, overflowing or missing TimeOut expects the same 2000, while 0 is kept as
        // given.
        EXPECT_EQ(ReadTeletyperSettings(file.c_str()).nTimeOut, c.nTimeOut) << c.pszLine;
    }
    // The loop uses EXPECT, which does not return early, so the file is always removed.
    fs::remove(file);
}

}  // namespace
