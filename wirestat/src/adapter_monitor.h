// One network adapter: its load, the traffic it saw per address, address pair and connection,
// and the capture that feeds them.
#pragma once

#include <pcap/pcap.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "kr/RingLog.h"
#include "platform/win_types.h"
#include "rate_statistics.h"
#include "traffic_lists.h"

// The share of the link speed, in percent, an entry's maximum must reach to be reported.
struct ReportLimits {
    double dSrcDstAddrPercent = 5;
    double dConnectionPercent = 2;
    double dDetailPercent = 1;
};

struct PcapCloser {
    void operator()(pcap_t* pHandle) const { pcap_close(pHandle); }
};
using PcapHandle = std::unique_ptr<pcap_t, PcapCloser>;

// _lock guards the statistics, the four lists, the dropped-frame count and the capture-error
// flag: the capture thread holds it while it counts a frame, the main thread while it closes a
// second, writes the report or resets the period. Everything else is set before the capture
// thread starts and read-only afterwards.
class AdapterMonitor {
public:
    AdapterMonitor(std::string name, std::string description, double dMbpsLinkSpeed);
    ~AdapterMonitor();  // stops the capture thread first
    AdapterMonitor(const AdapterMonitor&) = delete;
    AdapterMonitor& operator=(const AdapterMonitor&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& Description() const { return _description; }  // "" when none was given
    double LinkSpeed() const { return _dMbpsLinkSpeed; }
    void SetLinkSpeed(double dMbps) { _dMbpsLinkSpeed = dMbps; }

    // Counts one frame: wire length for the adapter and, for an IPv4 frame, for its source,
    // destination, pair and connection. captured holds the bytes the snapshot kept.
    void CountFrame(std::span<const uint8_t> captured, uint32_t ulWireLength);
    // The capture failed in this second: the second is left out of the statistics.
    void MarkCaptureError();
    void AddDroppedFrames(uint32_t cFrames);

    // Closes the second for the adapter and every entry; returns the adapter's rate.
    double OneSecondUpdate();
    // Writes the period's report block numbered nAdapter, unless the adapter saw no traffic.
    void WriteReport(int nAdapter, const SYSTEMTIME& stUtc, const ReportLimits& limits,
                     RingLog& log);
    // Starts a new period: statistics reset, lists emptied.
    void ResetStatistics();

    // Takes the opened capture and starts its thread. A replayed capture file (bReplay) is fed at
    // the pace of its time stamps and ends the thread at its end.
    void StartCapture(PcapHandle handle, bool bReplay);
    void StopCapture();

    // Entries in the connection list of the current period.
    int ConnectionCount();

private:
    void CaptureLoop(bool bReplay);

    RateStatistics _stats;
    double _dMbpsLinkSpeed;
    std::string _name;
    std::string _description;
    PcapHandle _capture;
    std::thread _captureThread;
    std::atomic<bool> _bStopCapture{false};
    std::mutex _lock;
    AddressList _sources;
    AddressList _destinations;
    AddressPairList _pairs;
    ConnectionList _connections;
    uint32_t _cDropped = 0;
    bool _bCaptureError = false;
    bool _bListsFull = false;  // the pool ran out this period: only the adapter is counted
};
