// Live capture on a veth pair between two network namespaces that the test creates: Wirestat runs
// in one, traffic comes from the other, and nothing leaves the two namespaces.
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "TempDir.h"
#include "TestProcess.h"

namespace {

const std::filesystem::path kIp = "/usr/sbin/ip";

// The two namespaces and the veth pair between them; everything goes with the namespaces.
class VethPair {
public:
    explicit VethPair(const std::filesystem::path& dir) : dir_(dir) {
        // The process id keeps namespace and interface names apart between concurrent runs.
        const std::string tag = std::to_string(getpid());
        monitorNs_ = "wst_mon_" + tag;
        peerNs_ = "wst_peer_" + tag;
        monitorIf_ = "wstm" + tag;
        // Each flag is set right after its namespace exists, so the destructor deletes only
        // namespaces that were created, even when a later step fails.
        if (!Ip({"netns", "add", monitorNs_})) return;
        bMonitorNs_ = true;
        if (!Ip({"netns", "add", peerNs_})) return;
        bPeerNs_ = true;
        // Ready only if every step succeeds. && stops at the first failing ip call.
        ready_ = Ip({"link", "add", monitorIf_, "netns", monitorNs_, "type", "veth", "peer", "name",
                     "wstp" + tag, "netns", peerNs_}) &&
                 Ip({"-n", monitorNs_, "addr", "add", "10.231.0.1/24", "dev", monitorIf_}) &&
                 Ip({"-n", peerNs_, "addr", "add", "10.231.0.2/24", "dev", "wstp" + tag}) &&
                 Ip({"-n", monitorNs_, "link", "set", monitorIf_, "up"}) &&
                 Ip({"-n", peerNs_, "link", "set", "wstp" + tag, "up"});
    }
    ~VethPair() {
        // The peer namespace is deleted before the monitor namespace.
        if (bPeerNs_) Ip({"netns", "del", peerNs_});
        if (bMonitorNs_) Ip({"netns", "del", monitorNs_});
    }

    bool Ready() const { return ready_; }
    const std::string& MonitorNs() const { return monitorNs_; }
    const std::string& PeerNs() const { return peerNs_; }
    const std::string& MonitorInterface() const { return monitorIf_; }

    bool Ip(const std::vector<std::string>& args) const {
        // Success means ip ran to its end within the 10000 timeout with exit code 0; output goes
        // to ip.out and ip.err in the test folder.
        return RunToEnd(kIp, args, dir_ / "ip.out", dir_ / "ip.err", 10000) == 0;
    }

private:
    std::filesystem::path dir_;
    std::string monitorNs_, peerNs_, monitorIf_;
    bool bMonitorNs_ = false, bPeerNs_ = false, ready_ = false;
};

class LiveCapture : public TempDirTest {};

TEST_F(LiveCapture, CountsUdpFromTheOtherNamespaceOnTheVethAdapter) {
    // Without the ip tool the test is skipped, not failed.
    if (!std::filesystem::exists(kIp)) GTEST_SKIP() << "live capture not tested: no " << kIp;
    VethPair veth(dir_);
    if (!veth.Ready()) {
        GTEST_SKIP() << "live capture not tested: network namespaces and veth pairs cannot be "
                        "created here (needs root or CAP_SYS_ADMIN and CAP_NET_ADMIN): "
                     << ReadWholeFile(dir_ / "ip.err");
    }
    // Every entry is reported, whatever the veth pair's link speed.
    std::ofstream(dir_ / "Wirestat.ini")
        << "[Limits]\r\nSrcDstAddrPercent=0\r\nConnectionPercent=0\r\nDetailPercent=0\r\n";
    // Wirestat runs inside the monitor namespace with the test folder as its working directory, so
    // it finds this Wirestat.ini and writes Wirestat.log there, with a two-second period.
    TestProcess wirestat(kIp,
                         {"netns", "exec", veth.MonitorNs(), "env", "-C", dir_.string(),
                          "WIRESTAT_PERIOD_SECONDS=2", WIRESTAT_EXE},
                         dir_ / "out.txt", dir_ / "err.txt");
    ASSERT_TRUE(wirestat.Started());
    // Traffic is sent only once the log shows the adapter list, which ends in "Mbps)".
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadWholeFile(dir_ / "Wirestat.log").find("Mbps)") != std::string::npos; }));
    // Datagrams to the discard port, 1,000 bytes each, sent from the peer namespace.
    const int nSent = RunToEnd(
        kIp,
        {"netns", "exec", veth.PeerNs(), "bash", "-c",
         "for i in $(seq 1 200); do printf '%1000s' x > /dev/udp/10.231.0.1/9; sleep 0.005; done"},
        dir_ / "send.out", dir_ / "send.err", 30000);
    // A failed send would leave nothing to count, so the test stops here with the sender's error
    // output.
    ASSERT_EQ(nSent, 0) << ReadWholeFile(dir_ / "send.err");
    // Waits for a report that names the peer's address as a source.
    ASSERT_TRUE(WaitUntil([&] {
        return ReadWholeFile(dir_ / "Wirestat.log").find("    Source: 10.231.0.2:") !=
               std::string::npos;
    })) << ReadWholeFile(dir_ / "Wirestat.log");
    wirestat.Signal(SIGTERM);
    // SIGTERM must end Wirestat with exit code 0 within the timeout.
    ASSERT_EQ(wirestat.Finish(10000), 0);

    const std::string log = ReadWholeFile(dir_ / "Wirestat.log");
    // The monitored veth end appears in the adapter list without a description.
    EXPECT_NE(log.find(". " + veth.MonitorInterface() + " (No description available) ("),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("    UDP: 10.231.0.2:"), std::string::npos) << log;
    // The UDP connection line ends at the discard port 9 on the monitor side.
    EXPECT_NE(log.find(" -> 10.231.0.1:9  (Mbit/s) min="), std::string::npos) << log;
    // The log's last line after SIGTERM is the EOF marker.
    EXPECT_EQ(log.substr(log.size() - 11), "===EOF===\r\n");
}

}  // namespace
