// File transfer over block type 24.
//
// Sending (/x<station><file>): the driver asks every station for access (to 127 on both buses),
// takes the grant of the named station (its bus address) with the SAP it names, sends the header,
// the file in chunks of up to 208 bytes, each once the bus confirmed the one before, and the close
// record, then stops the driver. The main loop steps the sender every 30 ms; the states:
//   7 ask for access, 8 wait for the answer, 9 open the file and send the header, 10 wait for
//   "header accepted", 11 send the next chunk (or go to 13), 12 wait until the bus confirmed it,
//   13 send the close record, 14 wait for "close accepted", 15 done, 16 failed, 17 ended.
// A waiting state that gets no answer within 10000 ms (unless /D0) fails the transfer.
//
// Receiving: the server hands over a transfer record for a station (driver message 24); that
// station's header, data chunks (numbered from 1, checksums verified) and close record fill it,
// and the record goes back to the server with FoDrvRcv: 0 when the close record matched, -1 on a
// fault or when no record came for 10000 ms (unless /D0).
#pragma once

#include <cstdint>
#include <string>

// Start of a /x run: state 7 with the station's bus address and the file.
void StartFileTransfer(uint8_t ucStation, const std::string& strFile);

// The main loop's step at tick ulNowMs: the sender's state every 30 ms, the reception's idle time.
void FileTransferStep(uint32_t ulNowMs);

// True once a transfer ended with "transfer ok".
bool FileTransferOk();

// Driver message 24: the server's transfer record (list handle) for a reception. False when the
// handle holds no record or a record is held already (the caller returns it then).
bool TakeTransferRecord(uint32_t ulHandle);
