/*
 * Runs one printer session in a fixed order: port parameters, port open, a pseudo-terminal
 * warning, write time-out, database, print loop and closing message. Each failure raises through
 * KrThrow. The ComPortUse guard is created only after ComOpen succeeds, so a failed open never
 * leads to a ComClose. Once created, the guard closes the port on return and on any later throw.
 */
#include "Teletyper.h"

#include <cstdint>
#include <cstdio>

#include "ComPort.h"
#include "EventLogDbf.h"
#include "PrintLoop.h"
#include "kr/KrThrow.h"
#include "kr/KrpBase.h"
#include "platform/serial_port.h"

namespace {

// The database of the printer; its name is the event log's with a 1, as TESSERA's own
// "_EVENTLOG" database is known.
constexpr const char* kDatabaseName = "_EVENTLOG1";

// Gives the port back when the printer ends, whichever way.
class ComPortUse {
public:
    explicit ComPortUse(int nIndex) : _nIndex(nIndex) {}
    ~ComPortUse() { ComClose(_nIndex); }
    ComPortUse(const ComPortUse&) = delete;
    ComPortUse& operator=(const ComPortUse&) = delete;

private:
    int _nIndex;
};

// Any nonzero number other than SIGINT is named SIGTERM.
const char* SignalName(int nSignal) { return nSignal == SIGINT ? "SIGINT" : "SIGTERM"; }

}  // namespace

int RunTeletyper(const TeletyperSettings& settings, const char* pszDirectory,
                 const volatile std::sig_atomic_t& nStopSignal) {
    const int nIndex = settings.PortIndex();
    if (!ComSetParams(nIndex, settings.nSpeed, settings.nDataBits, settings.ParityChar(),
                      settings.nStopBits)) {
        KrThrow("Cannot set connection parameters");
    }
    if (!ComOpen(nIndex)) KrThrow("Cannot open com port");
    const ComPortUse port(nIndex);
    if (ComFormatIgnored(nIndex)) {
        std::fprintf(stderr,
                     "Teletyper: %s is a pseudo-terminal, which has no parity or data bits of its "
                     "own; Parity=%c and DataBits=%d are not applied\n",
                     plat::SerialDevicePath(nIndex + 1).c_str(), settings.ParityChar(),
                     settings.nDataBits);
    }
    // ReadTeletyperSettings already replaced a negative TimeOut with the default, so this cast
    // does not wrap.
    ComSetWriteTimeout(nIndex, static_cast<uint32_t>(settings.nTimeOut));

    KrpBase base;
    if (!base.Open(kDatabaseName, pszDirectory, false, false)) {
        KrThrow("Cannot open the event log database");
    }
    EventLogDbf table(&base);
    KrpTableIterator it;
    const int nSignal = RunPrintLoop(nIndex, table, it, nStopSignal, stdout);
    if (nSignal == 0) {
        std::printf("\nAborting because user pressed [ESC]\n\n");
    } else {
        std::printf("\nAborting because of %s\n\n", SignalName(nSignal));
    }
    // The database closes here, before the guard's destructor closes the port at the end of the
    // function.
    base.Close();
    return 0;
}
