/*
 * Replaces the transport's functions with recorders on one process-wide TransportFake, so protocol
 * tests read what was queued, heard, reported alive or handed to file transfer. ResetTransportFake
 * must run before each test: it replaces the fake and resets the driver globals the protocol
 * reads.
 */
#include "ProtocolTransportFake.h"

#include "BusgateGlobals.h"
#include "FdlDebug.h"
#include "FdlTransport.h"
#include "filetransfer/FileTransfer.h"

TransportFake& Fake() {
    // A function-local static, created on first use and shared by every caller.
    static TransportFake fake;
    return fake;
}

TransportFake& ResetTransportFake() {
    Fake() = TransportFake{};
    StopFlag.store(0);
    g_config = BusgateConfig{};
    g_bServerConnected.store(false);
    g_ulAliveDelayMs = 0;
    g_ulAliveCounterMs.store(0);
    return Fake();
}

int QueueTelegram(uint8_t ucBus, uint16_t usLength, const uint8_t* pbTelegram) {
    // Copies usLength bytes and always reports success with 0.
    Fake().vecQueued.push_back({ucBus, {pbTelegram, pbTelegram + usLength}});
    return 0;
}

void StationHeard(uint8_t ucBus, uint8_t ucAddress) {
    Fake().vecHeard.emplace_back(ucBus, ucAddress);
}

void AliveReceived(uint8_t ucBus, uint8_t ucAddress, uint8_t ucFlag) {
    Fake().vecAlive.push_back({ucBus, ucAddress, ucFlag});
}

bool StationAlive(uint8_t ucAddress) { return Fake().setAliveStations.count(ucAddress) > 0; }

void AliveCycle() { ++Fake().cAliveCycles; }

bool AckSlotsInUse() { return Fake().bAckSlotsInUse; }

// Pre-increments the per-type counter, so a type's first number is 1 and it wraps from 255 to 0.
uint8_t NextSequence(uint8_t ucType) { return ++Fake().aucSequence[ucType]; }

void FtRecordReceived(uint8_t, uint8_t, std::span<const uint8_t>) { ++Fake().cFileTransferRecords; }

// The protocol's tests hold no transfer record: message 24 hands it back at once.
bool TakeTransferRecord(uint32_t) { return false; }
