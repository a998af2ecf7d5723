// The driver's requests to the communication processors, on top of the channels of Cp.h and
// Handle.h. Blocks are 600-byte FDL request blocks (linkcore/fdl_rb.h).
#pragma once

#include <cstdint>

// Access-point name of a board letter: 'A' "/CP_L2_1:/FLC", 'B' "/CP_L2_2:/FLC"; null otherwise.
const char* AccessPointName(char chBoardLetter);

// Opens the CP of the board letter as two channels of bus nBus (receive first, then send) and
// stores them in g_aBus[nBus]. False (channels stay -1) when the CP cannot be opened.
bool OpenBusChannels(int nBus, char chBoardLetter);

// Reads the bus parameters through the send channel of bus nBus; the CP's own bus address, or -1
// when no confirmation came.
int ReadOwnAddress(int nBus);

// Activates each SAP on the send channel of bus nBus (results are not checked).
void ActivateSaps(int nBus, const uint8_t* pucSaps, int cSaps);

// Arms one receive resource on SAP ucSap: an await-indication request on the receive channel of
// bus nBus, not waited for.
void AwaitIndication(int nBus, uint8_t ucSap);

// Writes pbBlock on the channel and waits for its confirmation, which replaces pbBlock. Requests
// of all threads are serialised by one busy flag. 1 when the confirmation came; otherwise the
// write error (negative) or what ihi_read gave.
int RequestWithConfirmation(int nChannel, uint8_t* pbBlock);

// One trace line of the access layer: to the debug output, or with /W to the error output.
void FdlTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
