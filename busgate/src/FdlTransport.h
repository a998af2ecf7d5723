// Telegram rings, transmitters, receivers, acknowledgement slots and alive monitoring.
#pragma once

#include <cstdint>

// Rings; false when the memory cannot be had. FreeRings releases every ring.
bool CreateReceiveRing(uint32_t ulBytes);
bool CreateTransmitRing(int nBus, uint32_t ulBytes);
void FreeRings();

// Start-up steps: clears the acknowledgement slots; clears the 27 per-type sequence counters;
// clears station timers and states and builds StatList and the SAP list from g_config;
// prepares the alive telegram.
void ClearAckSlots();
void ClearSequenceCounters();
void InitStationMonitoring();
void PrepareAliveTelegram();

// The SAP list (FDLSAP) built by InitStationMonitoring: 2, 3, the PLC SAPs, the partner SAPs.
const uint8_t* GetSapList(int& cSaps);

// Thread bodies; each sets its running flag while it runs and returns once StopFlag is set.
void TransmitterThread(int nBus);
void ReceiverThread(int nBus);
void TimerThread();
void WorkOutThread();

// Queues a telegram on bus 0, 1 or 255 (choose by station state). 0 queued, 1 rejected, 2 ring
// full.
int QueueTelegram(uint8_t ucBus, uint16_t usLength, const uint8_t* pbTelegram);
// Adds one acknowledgement record to a collecting slot; 1 when that is not possible.
int AddAck(uint8_t ucBus, uint8_t ucStation, uint8_t ucType, const uint8_t* pbTelegram);
// Re-evaluates the state of the station with this bus address and reports a change.
void StationChanged(uint8_t ucAddress);
// True while any acknowledgement slot is in use.
bool AckSlotsInUse();

// A telegram from this station was accepted on bus ucBus: its timer restarts (addresses below 64).
void StationHeard(uint8_t ucBus, uint8_t ucAddress);
// An alive record from a station: its timer restarts, its state is re-evaluated, and with flag 1
// the driver answers at once on that bus.
void AliveReceived(uint8_t ucBus, uint8_t ucAddress, uint8_t ucFlag);
// True when the station with this bus address is alive on either bus.
bool StationAlive(uint8_t ucAddress);
// Queues the alive telegrams of one cycle on each bus with a send channel.
void AliveCycle();
// The next value of a block type's sequence counter, shared by every telegram the driver builds.
uint8_t NextSequence(uint8_t ucType);
// The current value of a block type's sequence counter (information page).
uint8_t SequenceCounter(uint8_t ucType);
