/*
 * Counts captured frames per adapter and turns them into per-second rates and report lines.
 * CountFrame adds each frame's wire length to the adapter total and, for IPv4 frames, to four
 * lists keyed by source, destination, address pair and connection. OneSecondUpdate closes each
 * second, WriteReport prints the period's figures above thresholds, and ResetStatistics starts
 * over. One mutex guards all of this state, so the methods may be called from different threads.
 */
#include "adapter_monitor.h"

#include <cstdio>

#include "frame_fields.h"
#include "kr/KrThrow.h"

namespace {

// The four octets of an address in transmission order.
struct Octets {
    int a, b, c, d;
};
// The low byte is printed first: 0x050AA8C0 gives 192.168.10.5.
Octets OctetsOf(IpAddress ulAddr) {
    return {static_cast<int>(ulAddr & 0xFF), static_cast<int>(ulAddr >> 8 & 0xFF),
            static_cast<int>(ulAddr >> 16 & 0xFF), static_cast<int>(ulAddr >> 24 & 0xFF)};
}

const char* ProtocolName(int32_t lProtocol) {
    return lProtocol == 6 ? "TCP" : lProtocol == 17 ? "UDP" : "???";
}

constexpr size_t kLineSize = 1024;

}  // namespace

AdapterMonitor::AdapterMonitor(std::string name, std::string description, double dMbpsLinkSpeed)
    : _dMbpsLinkSpeed(dMbpsLinkSpeed),
      _name(std::move(name)),
      _description(std::move(description)) {}

AdapterMonitor::~AdapterMonitor() { StopCapture(); }

void AdapterMonitor::CountFrame(std::span<const uint8_t> captured, uint32_t ulWireLength) {
    // The frame is parsed before the lock is taken, so the lock covers only the counting.
    const FrameFields fields = ParseFrame(captured);
    std::lock_guard guard(_lock);
    // The adapter total counts every frame, including frames that are not IPv4 and frames that
    // arrive after the lists are full.
    _stats.Count(ulWireLength);
    if (!fields.bIpv4 || _bListsFull) return;
    const ConnectionKey& key = fields.key;
    // The lists are counted in order. If a lookup throws partway, the lists before it have already
    // counted this frame. Once a lookup has failed, no list counts again until ResetStatistics.
    try {
        _sources.Lookup(key._ulSrcAddr).Count(ulWireLength);
        _destinations.Lookup(key._ulDstAddr).Count(ulWireLength);
        _pairs.Lookup(AddressPairKey(key._ulSrcAddr, key._ulDstAddr)).Count(ulWireLength);
        _connections.Lookup(key).Count(ulWireLength);
    } catch (const KrError&) {
        // The pool reported its exhaustion already; the period goes on with the adapter's load.
        _bListsFull = true;
    }
}

void AdapterMonitor::MarkCaptureError() {
    std::lock_guard guard(_lock);
    _bCaptureError = true;
}

void AdapterMonitor::AddDroppedFrames(uint32_t cFrames) {
    std::lock_guard guard(_lock);
    _cDropped += cFrames;
}

double AdapterMonitor::OneSecondUpdate() {
    std::lock_guard guard(_lock);
    // A capture error throws away the partial second everywhere and returns 0. The flag is cleared
    // here, so only that one second is lost.
    if (_bCaptureError) {
        _bCaptureError = false;
        _stats.DiscardSecond();
        auto discard = [](const auto&, RateStatistics& stats) { stats.DiscardSecond(); };
        _sources.ForEach(discard);
        _destinations.ForEach(discard);
        _pairs.ForEach(discard);
        _connections.ForEach(discard);
        return 0;
    }
    auto update = [](const auto&, RateStatistics& stats) { stats.Update(); };
    _sources.ForEach(update);
    _destinations.ForEach(update);
    _pairs.ForEach(update);
    _connections.ForEach(update);
    // Every list entry closes its second, and the result is the adapter total's Update value.
    return _stats.Update();
}

void AdapterMonitor::WriteReport(int nAdapter, const SYSTEMTIME& stUtc, const ReportLimits& limits,
                                 RingLog& log) {
    std::lock_guard guard(_lock);
    // An idle adapter writes nothing, not even its summary line.
    if (_stats.Idle()) return;
    char szLine[kLineSize];
    std::snprintf(szLine, sizeof szLine,
                  "%d. %4.4d-%2.2d-%2.2d %2.2d:%2.2d (Mbit/s) min=%f max=%f avg=%f\r\n", nAdapter,
                  stUtc.wYear, stUtc.wMonth, stUtc.wDay, stUtc.wHour, stUtc.wMinute, _stats._dMin,
                  _stats._dMax, _stats.Average());
    log.WriteLog(szLine);
    if (_cDropped > 0) {
        std::snprintf(szLine, sizeof szLine, "    Dropped frames: %u\r\n", _cDropped);
        log.WriteLog(szLine);
    }
    // Thresholds are percentages of the link speed: 10 percent of 100 Mbit/s gives 10, so an
    // address is listed when its maximum reaches 10 Mbit/s.
    const double dAddrLimit = limits.dSrcDstAddrPercent * _dMbpsLinkSpeed / 100;
    auto writeAddresses = [&](AddressList& list, const char* pszFormat) {
        list.ForEach([&](IpAddress ulAddr, const RateStatistics& s) {
            if (s._dMax < dAddrLimit) return;
            const Octets o = OctetsOf(ulAddr);
            std::snprintf(szLine, sizeof szLine, pszFormat, o.a, o.b, o.c, o.d, s._dMin, s._dMax,
                          s.Average());
            log.WriteLog(szLine);
        });
    };
    writeAddresses(_sources, "    Source: %d.%d.%d.%d: (Mbit/s) min=%f max=%f avg=%f\r\n");
    writeAddresses(_destinations, "    Dest: %d.%d.%d.%d: (Mbit/s) min=%f max=%f avg=%f\r\n");

    const double dPairLimit = limits.dConnectionPercent * _dMbpsLinkSpeed / 100;
    _pairs.ForEach([&](int64_t llKey, const RateStatistics& s) {
        if (s._dMax < dPairLimit) return;
        // The key is read back with the source address in the low 32 bits and the destination in
        // the high 32 bits.
        const uint64_t ullKey = static_cast<uint64_t>(llKey);
        const Octets src = OctetsOf(static_cast<IpAddress>(ullKey));
        const Octets dst = OctetsOf(static_cast<IpAddress>(ullKey >> 32));
        std::snprintf(szLine, sizeof szLine,
                      "    %d.%d.%d.%d -> %d.%d.%d.%d: (Mbit/s) min=%f max=%f avg=%f\r\n", src.a,
                      src.b, src.c, src.d, dst.a, dst.b, dst.c, dst.d, s._dMin, s._dMax,
                      s.Average());
        log.WriteLog(szLine);
    });

    const double dDetailLimit = limits.dDetailPercent * _dMbpsLinkSpeed / 100;
    _connections.ForEach([&](const ConnectionKey& key, const RateStatistics& s) {
        if (s._dMax < dDetailLimit) return;
        const Octets src = OctetsOf(key._ulSrcAddr);
        const Octets dst = OctetsOf(key._ulDstAddr);
        std::snprintf(szLine, sizeof szLine,
                      "    %s: %d.%d.%d.%d:%d -> %d.%d.%d.%d:%d  (Mbit/s) min=%f max=%f avg=%f\r\n",
                      ProtocolName(key._lProtocol), src.a, src.b, src.c, src.d, key._usSrcPort,
                      dst.a, dst.b, dst.c, dst.d, key._usDstPort, s._dMin, s._dMax, s.Average());
        log.WriteLog(szLine);
    });
}

// Clears the totals, all four lists, the dropped count and both flags. After this, lists that were
// full accept new entries again.
void AdapterMonitor::ResetStatistics() {
    std::lock_guard guard(_lock);
    _stats.Reset();
    _sources.Clear();
    _destinations.Clear();
    _pairs.Clear();
    _connections.Clear();
    _cDropped = 0;
    _bCaptureError = false;
    _bListsFull = false;
}

int AdapterMonitor::ConnectionCount() {
    std::lock_guard guard(_lock);
    return _connections.GetCount();
}
