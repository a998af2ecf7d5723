// The configuration file on disk and the values the driver derives from it at start.
#pragma once

#include <cstdint>
#include <filesystem>

#include "BusgateConfig.h"

// Reads the first 288 bytes of the file (a shorter file leaves the rest zero). False when the
// file cannot be opened or read.
bool ReadBusgateConfigFile(const std::filesystem::path& file, BusgateConfig& config);

// Writes the record's 288 bytes through a temporary file beside it that is renamed over it, so a
// failed write never leaves a cut file. 0, or the errno of the failed step.
int WriteBusgateConfigFile(const std::filesystem::path& file, const BusgateConfig& config);

// The number of the fatal message a record earns: 3 for an own address outside 1..127, 32 for a
// board letter other than 'A', 'B' or 0 or for two unused buses; 0 when the record is usable.
int CheckBusgateConfig(const BusgateConfig& config);

constexpr uint16_t kRepeatDelayMin = 10;
constexpr uint16_t kRepeatDelayMax = 500;
constexpr uint16_t kAckDelayMax = 5000;

// RepeatDelay into 10..500, AckDelay at most 5000.
void CutBusgateConfig(BusgateConfig& config);

// Server station indexes of the partner and PLC stations, closed by 127 and 0. Each listed bus
// address maps to the lowest index of StationAddress that holds it; addresses that no index
// holds, repeats and index 127 (the list's end mark) are left out. The count of indexes.
constexpr size_t kServerStationListSize = 64 + 2;
size_t BuildServerStationList(const BusgateConfig& config,
                              uint16_t (&ausStations)[kServerStationListSize]);

// Timer values derived from AliveInterval.
struct AliveTimers {
    uint32_t ulAliveDelayMs;
    int32_t lStationTimeoutMs;
    uint32_t ulAliveCounterMs;  // preset so that the first alive cycle goes out at once
};
AliveTimers DeriveAliveTimers(const BusgateConfig& config);

// PlcCount * SapsPerPlc + OwnAddress + 4, kept in the low 8 bits a SAP has.
uint8_t PartnerSap(const BusgateConfig& config);
constexpr uint8_t kDefaultSap = 3;
