// The recorder file ("BUSGATE.REC" unless /F names another): each datalogger entry as a record of
// a 12-byte little-endian header and its data, with the console text printed meanwhile in between.
//
// | offset | width | field                                                          |
// |--------|-------|----------------------------------------------------------------|
// | 0      | u16   | data length + 12                                               |
// | 2      | byte  | 1 when the channel is a receive channel, else 0                |
// | 3      | u32   | tick count of the entry (with /T), else 0                      |
// | 7      | byte  | bus 0 or 1                                                     |
// | 8      | byte  | SAP                                                            |
// | 9      | byte  | 1 when an error word ends the data, else 0                     |
// | 10, 11 | byte  | with the error word: its two bytes (the last two of the data)  |
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DataLog.h"

constexpr size_t kRecordHeaderSize = 12;

// The record of one entry, header and data.
std::vector<uint8_t> RecorderRecord(const DataLogEntry& entry, uint8_t ucBus, bool bReceived);

// Where a recorder file name is written: a name without a folder goes into the TESSERA folder.
std::filesystem::path RecorderPath(const std::string& strName);

// Opens the file (created with owner read and write permission; bTruncate empties it, otherwise
// records are appended) and copies console text into it from now on. False, with recording off,
// when it cannot be opened.
bool StartRecording(const std::filesystem::path& file, bool bTruncate);
void StopRecording();
bool Recording();
// The file of the recording that runs or ran last; empty before any.
std::filesystem::path RecorderFile();

// Writes the record of an entry while recording.
void RecordEntry(const DataLogEntry& entry, uint8_t ucBus, bool bReceived);
