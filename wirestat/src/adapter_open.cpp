/*
 * Opens each adapter the capture library lists: its link speed is queried first, then a live
 * capture is created, activated and checked for Ethernet framing before the handle moves into
 * StartCapture, and OpenReplay takes a capture file the same way. A failure goes to the log and
 * standard error and leaves the monitor without a capture thread.
 */
#include "adapter_open.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "packet/packet_adapter.h"

namespace {

// Enough bytes for the Ethernet and IPv4 headers and the ports that ParseFrame reads; longer
// frames are still counted at their wire length.
constexpr int kSnapshotBytes = 64;
constexpr int kReadTimeoutMs = 100;

void WriteNotSupported(const char* pszFormat, const std::string& name, RingLog& log) {
    char szLine[1024];
    std::snprintf(szLine, sizeof szLine, pszFormat, name.c_str());
    log.WriteLog(szLine);
}

// The link speed in Mbit/s from the adapter access layer, which answers in units of 100 bit/s.
bool QueryLinkSpeed(const std::string& name, double& dMbps) {
    PacketAdapterPtr adapter(PacketOpenAdapter(name.c_str()));
    if (!adapter) return false;
    std::array<uint8_t, 4> data{};
    // When the request fails, dMbps keeps its incoming value. Example: 1,000,000 units are
    // 100,000,000 bit/s, and 1,000,000 * 0.0001 gives 100 Mbit/s.
    if (PacketRequest(adapter.get(), OID_GEN_LINK_SPEED, data)) {
        uint32_t ulUnits = 0;
        std::memcpy(&ulUnits, data.data(), sizeof ulUnits);
        dMbps = ulUnits * 0.0001;
    }
    return true;
}

// Snapshot, promiscuous mode and time-out as for a live capture, read without blocking so that
// the capture thread can wait on the descriptor and still see a stop request.
PcapHandle OpenLiveCapture(const std::string& name, std::string& error) {
    char szError[PCAP_ERRBUF_SIZE] = "";
    PcapHandle handle(pcap_create(name.c_str(), szError));
    if (!handle) {
        error = szError;
        return nullptr;
    }
    // These settings only take effect before pcap_activate, so they must come first.
    pcap_set_snaplen(handle.get(), kSnapshotBytes);
    pcap_set_promisc(handle.get(), 1);
    pcap_set_timeout(handle.get(), kReadTimeoutMs);
    const int nActivated = pcap_activate(handle.get());
    // Positive results are warnings and the capture goes on; only negative ones fail. The
    // unique_ptr closes the half-made handle on every early return.
    if (nActivated < 0) {
        error = pcap_geterr(handle.get());
        if (error.empty()) error = pcap_statustostr(nActivated);
        if (nActivated == PCAP_ERROR_PERM_DENIED) {
            error += " (capturing needs root, or cap_net_raw,cap_net_admin+eip on the program)";
        }
        return nullptr;
    }
    if (pcap_setnonblock(handle.get(), 1, szError) != 0) {
        error = szError;
        return nullptr;
    }
    // ParseFrame reads fixed Ethernet offsets, so any other link type is refused.
    if (pcap_datalink(handle.get()) != DLT_EN10MB) {
        error = "its frames are not Ethernet frames";
        return nullptr;
    }
    return handle;
}

}  // namespace

bool FindAdapters(double dDefaultMbpsLinkSpeed, AdapterList& adapters) {
    char szError[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* pDevices = nullptr;
    if (pcap_findalldevs(&pDevices, szError) != 0) {
        std::fprintf(stderr, "Error in pcap_findalldevs: %s\r\n", szError);
        return false;
    }
    // Names and descriptions are copied into each monitor's std::string members, so the device
    // list can be freed right after.
    for (const pcap_if_t* pDev = pDevices; pDev != nullptr; pDev = pDev->next) {
        adapters.push_back(std::make_unique<AdapterMonitor>(
            pDev->name, pDev->description != nullptr ? pDev->description : "",
            dDefaultMbpsLinkSpeed));
    }
    pcap_freealldevs(pDevices);
    return true;
}

void OpenAdapter(AdapterMonitor& adapter, RingLog& log) {
    double dMbps = adapter.LinkSpeed();
    // The monitor starts at its default speed, which is replaced only when the query gives one.
    if (!QueryLinkSpeed(adapter.Name(), dMbps)) {
        WriteNotSupported("\r\nUnable to open the adapter. %s is not supported by WinPcap\r\n",
                          adapter.Name(), log);
        return;
    }
    adapter.SetLinkSpeed(dMbps);
    std::string error;
    PcapHandle handle = OpenLiveCapture(adapter.Name(), error);
    // The monitor stays in the list and is counted with no traffic; no capture thread is started.
    if (!handle) {
        WriteNotSupported("\r\nUnable to re-open the adapter. %s is not supported by WinPcap\r\n",
                          adapter.Name(), log);
        std::fprintf(stderr, "Wirestat: %s: %s\n", adapter.Name().c_str(), error.c_str());
        return;
    }
    adapter.StartCapture(std::move(handle), false);
}

bool OpenReplay(AdapterMonitor& adapter, RingLog& log) {
    char szError[PCAP_ERRBUF_SIZE] = "";
    PcapHandle handle(pcap_open_offline(adapter.Name().c_str(), szError));
    std::string error = szError;
    // Setting error here lets the one branch below report both a failed open and a wrong link
    // type.
    if (handle && pcap_datalink(handle.get()) != DLT_EN10MB) {
        handle.reset();
        error = "its frames are not Ethernet frames";
    }
    if (!handle) {
        WriteNotSupported("\r\nUnable to re-open the adapter. %s is not supported by WinPcap\r\n",
                          adapter.Name(), log);
        std::fprintf(stderr, "Wirestat: %s: %s\n", adapter.Name().c_str(), error.c_str());
        return false;
    }
    adapter.StartCapture(std::move(handle), true);
    return true;
}

void WriteAdapterList(const AdapterList& adapters, RingLog& log) {
    char szLine[1024];
    int nAdapter = 0;
    for (const auto& pAdapter : adapters) {
        ++nAdapter;
        // %.200s caps each string at 200 bytes, so the line stays inside the 1024-byte buffer; the
        // speed is rounded to whole Mbit/s.
        if (pAdapter->Description().empty()) {
            std::snprintf(szLine, sizeof szLine,
                          "%d. %.200s (No description available) (%.0f Mbps)\r\n\r\n", nAdapter,
                          pAdapter->Name().c_str(), pAdapter->LinkSpeed());
        } else {
            std::snprintf(szLine, sizeof szLine, "%d. %.200s (%.200s) (%.0f Mbps)\r\n\r\n",
                          nAdapter, pAdapter->Name().c_str(), pAdapter->Description().c_str(),
                          pAdapter->LinkSpeed());
        }
        log.WriteLog(szLine);
    }
}
