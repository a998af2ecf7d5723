// Start-up: configuration, server, rings, buses, write-back and threads, in this order.
#include "BusgateStartup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "BusgateConfigFile.h"
#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "BusgateShutdown.h"
#include "DebugConsole.h"
#include "FdlAccess.h"
#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "FileTransfer.h"
#include "nexa/nexa.h"

namespace {

// fileConfig is the record as the file holds it, changed only where the driver learns better
// (server path, board letters, own address): the cut and incremented values stay in g_config, so
// a write-back never moves the stored settings.
BusgateConfig ReadConfiguration(const std::filesystem::path& configFile) {
    BusgateConfig fileConfig;
    // errno is cleared so that a failure which sets no errno prints "unknown reason" instead of an
    // older error.
    errno = 0;
    if (!ReadBusgateConfigFile(configFile, fileConfig)) {
        std::fprintf(stderr, "Busgate: cannot read the configuration %s: %s\n", configFile.c_str(),
                     errno != 0 ? std::strerror(errno) : "unknown reason");
        FatalError(2, configFile.c_str());
    }
    // CheckBusgateConfig gives the number of the fatal message, or 0 when the record can be used.
    if (const int nFatal = CheckBusgateConfig(fileConfig)) FatalError(nFatal);
    g_config = fileConfig;
    CutBusgateConfig(g_config);
    return fileConfig;
}

void TakeServerPath(const std::string& strServerPath, BusgateConfig& fileConfig) {
    // The field is zeroed first because the copy takes the path without its terminator; the zeros
    // end it and leave no tail of the longer old path.
    std::memset(g_config.ServerPath, 0, sizeof(g_config.ServerPath));
    std::memcpy(g_config.ServerPath, strServerPath.data(), strServerPath.size());
    // The whole field is copied, padding included, so both records hold the same bytes.
    std::memcpy(fileConfig.ServerPath, g_config.ServerPath, sizeof(fileConfig.ServerPath));
}

void ConnectServer(const char* pszDriverName) {
    // A failed attach is fatal unless bNoServerAbort is set; then the driver runs on with
    // g_bServerConnected false, as main arranges for a file transfer.
    if (DosvConnectDrv(pszDriverName, g_config.ServerPath, g_ausServerStations) == 0) {
        g_bServerConnected = true;
    } else if (!g_switches.bNoServerAbort) {
        FatalError(9, g_config.ServerPath);
    }
}

void DeriveTimers() {
    const AliveTimers timers = DeriveAliveTimers(g_config);
    g_ulAliveDelayMs = timers.ulAliveDelayMs;
    g_lStationTimeoutMs = timers.lStationTimeoutMs;
    g_ulAliveCounterMs = timers.ulAliveCounterMs;
}

// True when the configuration file must be written back.
bool OpenBuses(BusgateConfig& fileConfig) {
    bool bChanged = false;
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        // Letter 0 marks a bus that is not configured.
        if (g_config.BoardLetter[nBus] == 0) continue;
        if (!OpenBusChannels(nBus, g_config.BoardLetter[nBus])) {
            // A bus whose channels do not open is cleared in both records, so the write-back
            // stores it as unconfigured and later steps skip it.
            g_config.BoardLetter[nBus] = fileConfig.BoardLetter[nBus] = 0;
            PrintMessage(29, unsigned{g_config.OwnAddress});
            bChanged = true;
            continue;
        }
        const int nAddress = ReadOwnAddress(nBus);
        // A negative result means no address was read, and the configured one stays.
        if (nAddress >= 0 && nAddress != g_config.OwnAddress) {
            // Both records take the new address, so a second bus compares against it; two buses
            // with different addresses both set bChanged and the last one wins.
            g_config.OwnAddress = fileConfig.OwnAddress = static_cast<uint16_t>(nAddress);
            PrintMessage(29, static_cast<unsigned>(nAddress));
            bChanged = true;
        }
        int cSaps = 0;
        const uint8_t* pucSaps = GetSapList(cSaps);
        ActivateSaps(nBus, pucSaps, cSaps);
    }
    return bChanged;
}

void CreateTransmitRings() {
    static constexpr const char* kapszNames[kBusCount] = {"Transmitter1", "Transmitter2"};
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        // Only buses with a send channel get a transmit ring, all of the configured size.
        if (g_aBus[nBus].nSend >= 0 && !CreateTransmitRing(nBus, g_config.TransmitRingSize)) {
            FatalError(4, kapszNames[nBus]);
        }
    }
}

void WriteBack(const std::filesystem::path& configFile, const BusgateConfig& fileConfig) {
    // A failed write-back is only reported; the driver goes on.
    if (const int nError = WriteBusgateConfigFile(configFile, fileConfig)) {
        ConsolePrintf("\n\rcannot write %s: %u", configFile.c_str(), static_cast<unsigned>(nError));
    }
}

template <typename Body>
bool StartThread(Body body) {
    try {
        std::thread(body).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void StartThreads() {
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        // nBus is captured by value, so each thread gets its own bus number.
        if (g_aBus[nBus].nSend >= 0 && !StartThread([nBus] { TransmitterThread(nBus); })) {
            FatalError(14);
        }
    }
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        if (g_aBus[nBus].nReceive >= 0 && !StartThread([nBus] { ReceiverThread(nBus); })) {
            FatalError(13);
        }
    }
    // The timer and work-out threads start in every case, whichever buses are open.
    if (!StartThread(TimerThread)) FatalError(15);
    if (!StartThread(WorkOutThread)) FatalError(13, "workout");
}

}  // namespace

void StartDriver(const BusgateCommandLine& commandLine, const std::filesystem::path& configFile) {
    BusgateConfig fileConfig = ReadConfiguration(configFile);
    ClearSequenceCounters();

    // The station list is built before the attach because ConnectServer hands it to the server.
    BuildServerStationList(g_config, g_ausServerStations);
    // A server path given on the command line goes into both records and forces a write-back.
    bool bWriteBack = !commandLine.strServerPath.empty();
    if (bWriteBack) TakeServerPath(commandLine.strServerPath, fileConfig);

    // A sending driver attaches beside a running one under a name of its own.
    const char* pszDriverName = commandLine.bFileTransfer ? "BUSGATEX" : "BUSGATE";
    ConnectServer(pszDriverName);
    if (!CreateReceiveRing(g_config.ReceiveRingSize)) FatalError(4, "Receiver");
    PrintMessage(17, pszDriverName);

    DeriveTimers();
    StartDebugSession(commandLine.strRecorderFile);
    // The limit counts the first send as well; saturated so that 65535 does not wrap to none.
    if (g_config.MaxRepeat < UINT16_MAX) ++g_config.MaxRepeat;
    InitStationMonitoring();

    // OpenBuses is called first so that it runs even when bWriteBack is already true; the other
    // order would skip opening the buses.
    bWriteBack = OpenBuses(fileConfig) || bWriteBack;
    PrepareAliveTelegram();
    CreateTransmitRings();
    if (bWriteBack) WriteBack(configFile, fileConfig);

    // The transmitters read the SAPs from their first telegram on.
    g_ucPartnerSap = PartnerSap(g_config);
    g_ucDefaultSap = kDefaultSap;
    StartThreads();
    if (g_switches.bDebug) ConsolePrintf("\n\rstop execution with 'ESC', info with '?'\n\r");
    // A file transfer takes the place of the start-up interrogation.
    if (commandLine.bFileTransfer) {
        StartFileTransfer(static_cast<uint8_t>(commandLine.usFtStation), commandLine.strFtFile);
    } else {
        RequestInterrogation();
    }
}
