// The printer's serial ports COM1..COM8 by index 0..7: connection parameters, open counts and
// writes with a time-out, over the platform's serial port (COM n is $KRCOMPORT<n> or
// /dev/ttyS<n-1>). Used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int COM_PORT_COUNT = 8;

// Line error flags that ComClearErrors reports.
inline constexpr uint32_t COM_ERR_OVERRUN = 0x02;
inline constexpr uint32_t COM_ERR_PARITY = 0x04;
inline constexpr uint32_t COM_ERR_FRAMING = 0x08;
inline constexpr uint32_t COM_ERR_BREAK = 0x10;
inline constexpr uint32_t COM_ERR_RXOVERFLOW = 0x80;

// Stores baud rate, data bits, parity ('E' even, 'N' none, 'O' odd, upper case only) and stop
// bits (1 or 2) for the port and applies them at once when it is open. False for another parity
// or number of stop bits, an index outside 0..7, or settings the open device refuses. A rate or
// number of data bits the device cannot take is otherwise only found by ComOpen.
bool ComSetParams(int nIndex, int nBaud, int nDataBits, char chParity, int nStopBits);

// Opens the port with its parameters for this program alone: raw, no flow control, DTR and RTS
// low, pending line errors and received bytes cleared. An open port only counts one more user.
// False (errno kept) when the device is missing, held by another program or refuses the
// parameters.
bool ComOpen(int nIndex);

// True when the open port is a pseudo-terminal (a printer behind a network bridge) that kept its
// own parity and character size instead of the parameters'; it takes the rest.
bool ComFormatIgnored(int nIndex);

// Counts one user less; the last one closes the device.
void ComClose(int nIndex);

// Sets the base of the write time-out in ms; returns the previous base.
uint32_t ComSetWriteTimeout(int nIndex, uint32_t ulTimeoutMs);

// Writes the bytes, waiting while the device takes no more for at most the time-out base plus
// 2 ms per byte. True when all went out; false on time-out, on a write error or for a closed
// port.
bool ComWrite(int nIndex, const char* pchData, size_t stLength);

// Reads and clears the device's line errors and returns them as COM_ERR_ flags (0 for a closed
// port); received bytes, which nobody reads, are discarded.
uint32_t ComClearErrors(int nIndex);
