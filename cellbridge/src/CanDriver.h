// The driver: starts the controllers of the configured stations, then polls their cells into the
// server's objects and echoes the operator's acknowledgements until Esc, the shutdown object or a
// stop request ends it, and releases the controllers.
#pragma once

#include <csignal>
#include <cstdint>

#include "CanDll.h"
#include "CanStation.h"
#include "kr/KrDynArray.h"

class CanErrorHandler;
class CanSettings;

class CanDriver {
public:
    // The settings are read; settings, library wrapper and error handler outlive the driver.
    // pbStopRequested is set from outside (a signal handler) to end the driver like Esc.
    CanDriver(CanSettings& rSettings, CanDll& rDll, CanErrorHandler& rErrorHandler,
              const volatile std::sig_atomic_t* pbStopRequested);
    CanDriver(const CanDriver&) = delete;
    CanDriver& operator=(const CanDriver&) = delete;

    // The whole run from the connection to the release of the controllers; the exit code.
    int Run();

private:
    void BuildStations();
    void Connect();
    void FindShutdownObject();
    void StartControllers();
    // One pass; false when the driver is to end.
    bool Cycle();
    void CheckShutdown();
    bool StopRequested() const;
    void PollCells();
    void PollStack(const CanStation& rStation, CanStack& rStack);
    void PublishStack(CanStack& rStack, const int32_t* plFlags);
    void EchoAckn();
    void EchoAcknList(uint32_t cEntries, uint32_t ulHandle);
    void WaitScanCycle();

    CanSettings* m_pSettings;
    CanDll* m_pDll;
    CanErrorHandler* m_pErrorHandler;
    const volatile std::sig_atomic_t* m_pbStopRequested;
    KrDynArray<CanStation> m_rStations;
    // The stations of the attach, ended by 0; the detach names them again.
    KrDynArray<uint16_t> m_ausStations;
    uint32_t m_ulObjNoShutdown = 0;
    bool m_bShutdown = false;
    int m_nLastKey = 0;
};
