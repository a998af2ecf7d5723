/*
 * Runs the driver from start to end. It builds the stations from the settings, attaches to the
 * process-data server under their numbers, and finds the shutdown object. It then maps the
 * server's objects to cells and configures each station's controller. After that it cycles until
 * Cycle reports an end, detaches, and releases each controller. Any failure during start-up goes
 * to the error handler's FatalError, which ends the program, so the later steps can rely on every
 * earlier one having succeeded.
 */
#include "CanDriver.h"

#include <cstdio>
#include <cstdlib>

#include "CanErrorHandler.h"
#include "CanObjectMap.h"
#include "CanSettings.h"
#include "CanValues.h"
#include "nexa/nexa.h"
#include "platform/clock.h"
#include "quadlib/quadlib.h"

namespace {

constexpr uint32_t kExitWait = 1500;

}  // namespace

CanDriver::CanDriver(CanSettings& rSettings, CanDll& rDll, CanErrorHandler& rErrorHandler,
                     const volatile std::sig_atomic_t* pbStopRequested)
    : m_pSettings(&rSettings),
      m_pDll(&rDll),
      m_pErrorHandler(&rErrorHandler),
      m_pbStopRequested(pbStopRequested) {}

int CanDriver::Run() {
    // Stations come first because Connect names them to the server and BuildObjectMap assigns
    // objects to them; the object map and the controller start need the attachment Connect makes.
    BuildStations();
    Connect();
    FindShutdownObject();
    BuildObjectMap(m_rStations, *m_pErrorHandler);
    PrintObjectMap(m_rStations);
    StartControllers();
    while (Cycle()) {
    }
    // Leaving on purpose, so the server records a detach rather than a lost connection.
    DosvDisconnectDrv(&m_ausStations.GetAt(0));
    std::printf("\n\nExit Can2Ts");
    std::fflush(stdout);
    plat::SleepMs(kExitWait);
    // Exit runs once per station after the detach and the pause; its result is ignored, so a
    // failing release does not stop the others.
    for (int l = 0; l < m_rStations.GetCount(); ++l) m_pDll->Exit(m_rStations.GetAt(l).GetPccNo());
    std::printf("\n");
    // Always 0 here; fatal errors leave earlier through exit(1) in the error handler.
    return 0;
}

void CanDriver::BuildStations() {
    const KrAnything stationNos = m_pSettings->GetStationNos();
    const KrAnything pccNos = m_pSettings->GetPccNos();
    for (int l = 0; l < stationNos.GetCount(); ++l) {
        // Station numbers and controller numbers are read by the same index; the settings add them
        // in pairs, so both lists have the same length.
        CanStation* pStation = m_rStations.Add(
            CanStation(stationNos.GetLong(l), static_cast<uint32_t>(pccNos.GetLong(l))));
        for (int nStackNo = 1; nStackNo <= CanStack::CAN_STACKS; ++nStackNo) {
            const KrString strName = m_pSettings->GetErrObjName(stationNos.GetLong(l), nStackNo);
            // Each stack's error object number comes from the name the settings give for this
            // station and stack; stack numbers run from 1 to CAN_STACKS.
            pStation->GetStack(nStackNo).SetErrObjNo(DoGetObjNumHelper(strName));
        }
    }
}

void CanDriver::Connect() {
    for (int l = 0; l < m_rStations.GetCount(); ++l) {
        m_ausStations.Add(static_cast<uint16_t>(m_rStations.GetAt(l).GetStationNo()));
    }
    // The closing 0 ends the list the server reads through the pointer to the first element; with
    // no stations configured, the list holds only that 0.
    m_ausStations.Add(0);
    const int nError =
        DosvConnectDrvEx("Cellbridge", m_pSettings->GetDoPath(), &m_ausStations.GetAt(0), 0);
    // When no server runs, a hint naming the socket folder from NEXA_DIR, or the default location,
    // goes to stderr before the fatal error below, because that error is nonzero too.
    if (nError == NEXA_ERR_NO_SERVER) {
        const char* pszSocketDir = std::getenv("NEXA_DIR");
        std::fprintf(
            stderr,
            "Cellbridge: no process-data server runs (socket folder %s); start one with "
            "'nexa start PROJECT.do', then Cellbridge again\n",
            pszSocketDir && *pszSocketDir ? pszSocketDir : "nexa-UID in $XDG_RUNTIME_DIR or /tmp");
    }
    if (nError != 0) {
        m_pErrorHandler->FatalError(
            nError,
            "DosvConnectDrvEx(_T(\"Cellbridge\"), m_pSettings->GetDoPath(), ausStations, 0)",
            CAN_FILE, __LINE__);
    }
}

void CanDriver::FindShutdownObject() {
    TFVAL tfval{};
    const int nError = DoGetObjNum("$SHUTDOWN", &tfval);
    if (nError != 0) {
        m_pErrorHandler->FatalError(nError, "DoGetObjNum(_T(\"$SHUTDOWN\"), &tfval)", CAN_FILE,
                                    __LINE__);
    }
    // The object's value is its number; CheckShutdown skips its check while this stays 0.
    m_ulObjNoShutdown = static_cast<uint32_t>(LongOfValue(tfval));
}

void CanDriver::StartControllers() {
    for (int l = 0; l < m_rStations.GetCount(); ++l) {
        const uint32_t ulPccNo = m_rStations.GetAt(l).GetPccNo();
        // Zeroed for each station; GetConfig fills them, and they go back unchanged to
        // SetConfigPassive for the same controller.
        int32_t anConfig[QUAD_CONFIG_WORDS] = {};
        int32_t anSerienNr[QUAD_SERIAL_WORDS] = {};
        int nError = m_pDll->Init(ulPccNo);
        // Init, GetConfig and SetConfigPassive must succeed in this order for each station; the
        // first failure ends the program, so later stations are not started.
        if (nError != 0) {
            m_pErrorHandler->FatalError(nError, "m_pDll->Init(m_rStations[l].GetPccNo())", CAN_FILE,
                                        __LINE__);
        }
        nError = m_pDll->GetConfig(anConfig, anSerienNr, ulPccNo);
        if (nError != 0) {
            m_pErrorHandler->FatalError(
                nError, "m_pDll->GetConfig(anConfig, anSerienNr, m_rStations[l].GetPccNo())",
                CAN_FILE, __LINE__);
        }
        nError = m_pDll->SetConfigPassive(anConfig, anSerienNr, ulPccNo);
        if (nError != 0) {
            m_pErrorHandler->FatalError(
                nError, "m_pDll->SetConfigPassive(anConfig, anSerienNr, m_rStations[l].GetPccNo())",
                CAN_FILE, __LINE__);
        }
    }
}
