// Stand-ins for the transport, so the protocol's tests see what it hands to the transport without
// rings or threads.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct QueuedTelegram {
    uint8_t ucBus;
    std::vector<uint8_t> vecBytes;
};

struct AliveRecord {
    uint8_t ucBus;
    uint8_t ucAddress;
    uint8_t ucFlag;
};

struct TransportFake {
    std::vector<QueuedTelegram> vecQueued;
    std::vector<AliveRecord> vecAlive;
    std::vector<std::pair<uint8_t, uint8_t>> vecHeard;  // bus, address
    std::set<uint8_t> setAliveStations;
    uint8_t aucSequence[256] = {};
    int cAliveCycles = 0;
    int cFileTransferRecords = 0;
    bool bAckSlotsInUse = true;  // keeps ProtocolPass from resting 30 ms
};

// Clears the fake and the driver's globals: no server connection, a zero configuration.
TransportFake& ResetTransportFake();
TransportFake& Fake();
