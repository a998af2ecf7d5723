// The period's end: reports in adapter order, the adapter list every 100th period, the limits
// from the settings file.
#include "traffic_monitor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "MemStream.h"
#include "TempDir.h"

namespace {

const SYSTEMTIME kTime{2026, 3, 2, 9, 8, 7, 0, 0};

class TrafficMonitorTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // eth0 runs at 1000 Mbit/s and nflog at 100. Percent limits in these tests are taken of
        // eth0's 1000.
        adapters_.push_back(std::make_unique<AdapterMonitor>("eth0", "Uplink", 1000));
        adapters_.push_back(std::make_unique<AdapterMonitor>("nflog", "", 100));
        ini_ = (dir_ / "Wirestat.ini").string();
    }

    // One UDP frame of ulLength bytes from 10.0.0.7 to 10.0.0.8 on the first adapter.
    void Traffic(uint32_t ulLength) {
        // EtherType 0x0800 at 12, 0x45 (IPv4, five-word header) at 14, UDP (17) at 23, and the
        // addresses from 26.
        std::vector<uint8_t> frame(64, 0);
        frame[12] = 0x08;
        frame[14] = 0x45;
        frame[23] = 17;
        const uint8_t abAddrs[] = {10, 0, 0, 7, 10, 0, 0, 8};
        std::copy(std::begin(abAddrs), std::end(abAddrs), frame.begin() + 26);
        // ulLength is the counted wire length, apart from the 64 bytes given.
        adapters_[0]->CountFrame(frame, ulLength);
    }

    AdapterList adapters_;
    std::string ini_;
    MemStream console_;
};

TEST_F(TrafficMonitorTest, EveryHundredthPeriodListsTheAdaptersBeforeTheReports) {
    RingLog log(console_.get(), 1 << 20);
    TrafficMonitor monitor(adapters_, log, console_.get(), ini_.c_str());
    monitor.Start();
    // Ninety-nine periods without traffic write nothing to the console.
    for (int i = 0; i < 99; ++i) monitor.EndPeriod(kTime);
    EXPECT_EQ(console_.Text(), "");
    // 131,072 × 8 = 1,048,576 bits in one second.
    Traffic(131072);  // 1 Mbit/s
    monitor.OneSecond();
    // The hundredth period lists the adapters before its report.
    monitor.EndPeriod(kTime);
    // The per-second rate line ends in "\r" with no newline, so the next output starts at the
    // line's beginning.
    EXPECT_EQ(console_.Text(),
              "actual (Mbit/s) 1:1.000000 2:0.000000\r"
              "1. eth0 (Uplink) (1000 Mbps)\r\n\r\n"
              "2. nflog (No description available) (100 Mbps)\r\n\r\n"
              "1. 2026-03-09 08:07 (Mbit/s) min=1.000000 max=1.000000 avg=1.000000\r\n");
}

TEST_F(TrafficMonitorTest, LimitsComeFromTheSettingsAtTheFirstReportAndStay) {
    std::ofstream(ini_) << "[Limits]\r\nSrcDstAddrPercent=0.1\r\nConnectionPercent=0.1\r\n";
    RingLog log(console_.get(), 1 << 20);
    TrafficMonitor monitor(adapters_, log, console_.get(), ini_.c_str());
    monitor.Start();
    Traffic(131072);
    monitor.OneSecond();
    monitor.EndPeriod(kTime);
    // The file is changed after the first report; the second block is identical, so the new value
    // has no effect.
    std::ofstream(ini_) << "[Limits]\r\nSrcDstAddrPercent=50\r\n";
    Traffic(131072);
    monitor.OneSecond();
    monitor.EndPeriod(kTime);
    // 1 Mbit/s reaches 0.1 % of 1000 Mbit/s for addresses and pairs, not the default 1 % for the
    // connection; the changed file is not read again.
    const std::string block =
        "1. 2026-03-09 08:07 (Mbit/s) min=1.000000 max=1.000000 avg=1.000000\r\n"
        "    Source: 10.0.0.7: (Mbit/s) min=1.000000 max=1.000000 avg=1.000000\r\n"
        "    Dest: 10.0.0.8: (Mbit/s) min=1.000000 max=1.000000 avg=1.000000\r\n"
        "    10.0.0.7 -> 10.0.0.8: (Mbit/s) min=1.000000 max=1.000000 avg=1.000000\r\n";
    const std::string line = "actual (Mbit/s) 1:1.000000 2:0.000000\r";
    EXPECT_EQ(console_.Text(), line + block + line + block);
}

}  // namespace
