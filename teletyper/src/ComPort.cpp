/*
 * Keeps one record per port index in a file-level table: stored line parameters, an open count,
 * the platform port and a write time-out base. ComSetParams may come before or after ComOpen. The
 * values stay in the record, and SettingsOf turns them into platform settings whenever the device
 * is opened or reconfigured. ComOpen and ComClose pair up through the count, so only the first
 * open touches the device and only the last close releases it. Every entry point goes through
 * Record, which rejects indexes outside the table.
 */
#include "ComPort.h"

#include <array>
#include <cerrno>
#include <span>

#include "platform/serial_port.h"

namespace {

// One port: its parameters, its users and its device.
struct ComPortRecord {
    // Number of ComOpen calls not yet matched by ComClose; 0 means the device is closed.
    int cOpen = 0;
    int nBaudRate = 9600;
    int nParity = 0;  // 0 none, 1 odd, 2 even
    int nDataBits = 8;
    // Only 0 or 2 is ever stored; SettingsOf turns 2 into two stop bits and anything else into
    // one.
    int nStopBits = 0;  // 0 one, 2 two
    plat::SerialPort port;
    // Base that ComWrite adds to its per-byte allowance; 0 until ComSetWriteTimeout is called.
    uint32_t ulWriteTimeoutMs = 0;
};

std::array<ComPortRecord, COM_PORT_COUNT> ComPortTable;

// The record of the port, or null (errno EINVAL) for an index outside 0..7.
ComPortRecord* Record(int nIndex) {
    if (nIndex < 0 || nIndex >= COM_PORT_COUNT) {
        errno = EINVAL;
        return nullptr;
    }
    return &ComPortTable[static_cast<size_t>(nIndex)];
}

plat::SerialSettings SettingsOf(const ComPortRecord& rec) {
    constexpr plat::Parity kaParities[] = {plat::Parity::kNone, plat::Parity::kOdd,
                                           plat::Parity::kEven};
    plat::SerialSettings settings;
    // A zero or negative rate is passed as 0 instead of wrapping to a huge unsigned value.
    settings.ulBaudRate = rec.nBaudRate > 0 ? static_cast<uint32_t>(rec.nBaudRate) : 0;
    settings.nDataBits = rec.nDataBits;
    // nParity is only ever 0, 1 or 2 (the default or ComSetParams), so the index stays inside the
    // array.
    settings.parity = kaParities[rec.nParity];
    settings.stopBits = rec.nStopBits == 2 ? plat::StopBits::kTwo : plat::StopBits::kOne;
    return settings;
}

}  // namespace

bool ComSetParams(int nIndex, int nBaud, int nDataBits, char chParity, int nStopBits) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr) return false;
    // Stop bits and parity are checked before anything is stored, so a refused call leaves the
    // record unchanged.
    if (nStopBits != 1 && nStopBits != 2) return false;
    int nParity = 0;
    switch (chParity) {
        case 'N':
            nParity = 0;
            break;
        case 'O':
            nParity = 1;
            break;
        case 'E':
            nParity = 2;
            break;
        default:
            return false;
    }
    prec->nBaudRate = nBaud;
    prec->nDataBits = nDataBits;
    prec->nParity = nParity;
    prec->nStopBits = nStopBits == 2 ? 2 : 0;
    // A closed port only keeps the values. For an open one, Apply decides the result, but the
    // values stay stored even when Apply fails.
    return prec->cOpen == 0 || prec->port.Apply(SettingsOf(*prec));
}

bool ComOpen(int nIndex) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr) return false;
    if (prec->cOpen > 0) {
        ++prec->cOpen;
        return true;
    }
    if (!prec->port.Open(plat::SerialDevicePath(nIndex + 1), SettingsOf(*prec))) return false;
    // The printer line runs with DTR and RTS low; a line without modem control (a
    // pseudo-terminal) has none to lower.
    if (!prec->port.SetModemLines(false, false) && errno != ENOTTY) {
        // Close may overwrite errno, so the error from SetModemLines is saved and restored for the
        // caller.
        const int nError = errno;
        prec->port.Close();
        errno = nError;
        return false;
    }
    // Discards whatever was pending before this open; the returned flags are not used.
    ComClearErrors(nIndex);
    prec->cOpen = 1;
    return true;
}

bool ComFormatIgnored(int nIndex) {
    const ComPortRecord* prec = Record(nIndex);
    return prec != nullptr && prec->port.IsOpen() && prec->port.FormatIgnored();
}

void ComClose(int nIndex) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr || prec->cOpen == 0) return;
    if (--prec->cOpen == 0) prec->port.Close();
}

uint32_t ComSetWriteTimeout(int nIndex, uint32_t ulTimeoutMs) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr) return 0;
    const uint32_t ulPrevious = prec->ulWriteTimeoutMs;
    prec->ulWriteTimeoutMs = ulTimeoutMs;
    return ulPrevious;
}

bool ComWrite(int nIndex, const char* pchData, size_t stLength) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr) return false;
    if (!prec->port.IsOpen()) {
        errno = EBADF;
        return false;
    }
    // Example: a base of 2000 ms and an 80-byte line allow 2000 + 2 × 80 = 2160 ms.
    const unsigned long ulTimeoutMs = prec->ulWriteTimeoutMs + 2UL * stLength;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(pchData), stLength);
    // A partial write counts as a failure.
    return prec->port.Write(data, ulTimeoutMs) == stLength;
}

uint32_t ComClearErrors(int nIndex) {
    ComPortRecord* prec = Record(nIndex);
    if (prec == nullptr) return 0;
    const plat::SerialLineErrors errors = prec->port.ClearErrors();
    uint32_t ulFlags = 0;
    if (errors.bBreak) ulFlags |= COM_ERR_BREAK;
    if (errors.bOverrun) ulFlags |= COM_ERR_OVERRUN;
    if (errors.bParity) ulFlags |= COM_ERR_PARITY;
    if (errors.bFraming) ulFlags |= COM_ERR_FRAMING;
    if (errors.bBufferOverflow) ulFlags |= COM_ERR_RXOVERFLOW;
    return ulFlags;
}
