// The information page of the debug session (key ?).
#include <string>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "DebugConsole.h"
#include "FdlAccess.h"
#include "FdlTransport.h"
#include "Recorder.h"
#include "transport/StationMonitor.h"
#include "transport/TransportRings.h"

namespace {

constexpr size_t kTeleCountWidth = 75;
constexpr uint8_t kLastCountedType = 25;

// Shows a ring's read, write and end offsets, or three zeros when the ring does not exist.
void PrintRing(const std::shared_ptr<TelegramRing>& pRing) {
    if (pRing) {
        ConsolePrintf("%u, %u, %u", pRing->ReadOffset(), pRing->WriteOffset(), pRing->EndOffset());
    } else {
        ConsolePrintf("%u, %u, %u", 0u, 0u, 0u);
    }
}

void PrintThreads() {
    static constexpr struct {
        BusgateThread thread;
        const char* pszText;
    } kaThreads[] = {
        {kThreadRcvBus0, "RcvBus0 "}, {kThreadRcvBus1, "RcvBus1 "}, {kThreadSndBus0, "SndBus0 "},
        {kThreadSndBus1, "SndBus1 "}, {kThreadTimer, "Timer   "},   {kThreadWorkOut, "WorkOut "},
    };
    ConsolePrintf("\n\rThreads:        ");
    for (const auto& entry : kaThreads) {
        // Only threads whose running flag is set are listed.
        if (g_abRunning[entry.thread].load()) ConsolePrintf("%s", entry.pszText);
    }
}

void PrintBuses() {
    ConsolePrintf("\n\rRecv/Send:      ");
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        const char* pszName = AccessPointName(g_config.BoardLetter[nBus]);
        const int nReceive = g_aBus[nBus].nReceive.load();
        const int nSend = g_aBus[nBus].nSend.load();
        // A negative channel number, for example one not opened, is shown as 0, and a board letter
        // without an access point as "none".
        ConsolePrintf("%sBus%d %s (%u/%u)", nBus == 0 ? "" : "  ", nBus, pszName ? pszName : "none",
                      static_cast<unsigned>(nReceive < 0 ? 0 : nReceive),
                      static_cast<unsigned>(nSend < 0 ? 0 : nSend));
    }
}

// Runs of consecutive SAPs as "first-last, ", single SAPs as "n, "; the last comma is cut.
void PrintSaps() {
    int cSaps = 0;
    const uint8_t* pucSaps = GetSapList(cSaps);
    std::string strList;
    for (int i = 0; i < cSaps;) {
        int nEnd = i;
        while (nEnd + 1 < cSaps && pucSaps[nEnd + 1] == pucSaps[nEnd] + 1) ++nEnd;
        strList += std::to_string(pucSaps[i]);
        if (nEnd > i) strList += "-" + std::to_string(pucSaps[nEnd]);
        strList += ", ";
        i = nEnd + 1;
    }
    // This strips the last ", ". It does nothing for an empty list.
    if (strList.size() >= 2) strList.resize(strList.size() - 2);
    ConsolePrintf("\n\rFDLSAP:         %s", strList.c_str());
}

void PrintTeleCount() {
    // The counter for type 0 stands in brackets; types 1 to 25 follow.
    ConsolePrintf("\n\rTeleCount: (%.2x) ", unsigned{SequenceCounter(0)});
    size_t stColumn = 16;
    for (uint8_t ucType = 1; ucType <= kLastCountedType; ++ucType) {
        // The column starts at 16 and grows by 3 per value, so the wrap comes after 20 values at
        // column 76. Types 1 to 20 fill the first line and 21 to 25 the second.
        if (stColumn >= kTeleCountWidth) {
            ConsolePrintf("\n\r                ");
            stColumn = 16;
        }
        ConsolePrintf("%.2x ", unsigned{SequenceCounter(ucType)});
        stColumn += 3;
    }
}

void PrintStations() {
    ConsolePrintf("\n\rALifeTele       Delay = %lu  Counter = %lu  StatCounter = %u",
                  static_cast<unsigned long>(g_ulAliveDelayMs),
                  static_cast<unsigned long>(g_ulAliveCounterMs.load()),
                  static_cast<unsigned>(StatCounter()));
    ConsolePrintf("\n\r  StatList:     ");
    for (int n = 0; n < StatCounter(); ++n) ConsolePrintf("%.2u ", unsigned{StatListAddress(n)});
    ConsolePrintf("\n\r  StatSign:     ");
    for (int n = 0; n < StatCounter(); ++n) ConsolePrintf("%.2u ", unsigned{StatListFlag(n)});
    ConsolePrintf("\n\r  StatAvl:      ");
    int cSaps = 0;
    GetSapList(cSaps);
    std::string strAvailable;
    // Prints one digit per address: 0 alive on neither bus, 1 bus 0 only, 2 bus 1 only, 3 both.
    // The number of addresses is bounded by the SAP count and by kMaxStations.
    for (int nAddress = 0; nAddress < cSaps && nAddress < kMaxStations; ++nAddress) {
        const uint8_t ucAddress = static_cast<uint8_t>(nAddress);
        strAvailable += static_cast<char>('0' + (StationAliveOn(0, ucAddress) ? 1 : 0) +
                                          (StationAliveOn(1, ucAddress) ? 2 : 0));
    }
    ConsolePrintf("%s", strAvailable.c_str());
}

void PrintDisplayInfo() {
    ConsolePrintf("\n\r");
    ConsolePrintf("\n\rDisplay Info");
    ConsolePrintf("\n\r   Recording:   ");
    const auto file = RecorderFile();
    if (file.empty()) {
        ConsolePrintf("not activated");
    } else {
        // "activ" while a file is open, "not activ" when a file was used but recording has
        // stopped.
        ConsolePrintf("%sactiv     File:%s", Recording() ? "" : "not ", file.c_str());
    }
    const uint8_t ucMask = g_debugView.ucBusMask.load();
    ConsolePrintf("\n\r   BusView:     %s%s", (ucMask & 1) != 0 ? "bus0   " : "",
                  (ucMask & 2) != 0 ? "bus1   " : "");
    ConsolePrintf("\n\r   TeleView:    %s%s%s%s",
                  g_debugView.bShortLines.load() ? "short  " : "long  ",
                  g_debugView.bAliveView.load() ? "ALife  " : "",
                  g_debugView.bSendView.load() ? "Send  " : "",
                  g_debugView.bReceiveView.load() ? "Recv  " : "");
    // The station filter is shown only when one is set, 0 meaning every station.
    if (const uint8_t ucStation = g_debugView.ucStationFilter.load()) {
        ConsolePrintf("only station %u", unsigned{ucStation});
    }
    ConsolePrintf("\n\r");
}

}  // namespace

// Prints the page from top to bottom in this order; every part reads the shared state at the
// moment it is printed.
void PrintInformationPage() {
    PrintThreads();
    ConsolePrintf("\n\rL2-BusAddr:     %u", unsigned{g_config.OwnAddress});
    PrintBuses();
    ConsolePrintf("\n\rDoServer:       %s", g_bServerConnected.load() ? "ok" : "false");
    ConsolePrintf("\n\rRcvBuff:        ");
    PrintRing(ReceiveRing());
    ConsolePrintf("\n\rSndBuffer:      ");
    PrintRing(TransmitRing(0));
    ConsolePrintf("     ");
    PrintRing(TransmitRing(1));
    PrintSaps();
    PrintTeleCount();
    PrintStations();
    PrintDisplayInfo();
}
