// The driver's side of a file transfer, as far as the tests need it: its records and the
// telegrams that carry them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FileRecord.h"

namespace plcsim::testing {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& bytes, uint32_t ulValue, int cBytes) {
    for (int i = 0; i < cBytes; ++i) bytes.push_back(static_cast<uint8_t>(ulValue >> (8 * i)));
}

inline void PutName(Bytes& bytes, const std::string& name) {
    Bytes field(kFileNameSize, 0);
    std::copy_n(name.begin(), std::min(name.size(), kFileNameSize), field.begin());
    bytes.insert(bytes.end(), field.begin(), field.end());
}

inline Bytes AccessRecord() {
    Bytes record;
    PutLe(record, 1, 4);
    PutLe(record, 12, 2);
    PutLe(record, kFileAccessRequest, 4);
    PutLe(record, 3, 2);
    return record;
}

inline Bytes HeaderRecord(const std::string& name, uint32_t ulSize, uint32_t ulModified = 0) {
    Bytes record;
    PutLe(record, 2, 4);
    PutLe(record, 34, 2);
    PutName(record, name);
    PutLe(record, ulSize, 4);
    PutLe(record, ulModified, 4);
    PutLe(record, 0, 4);
    return record;
}

// States 34 + n as its length, as some senders do; the record holds 22 + n bytes and one pad
// byte when n is odd.
inline Bytes DataRecord(uint32_t ulChunk, uint32_t ulOffset, std::span<const uint8_t> data,
                        uint32_t ulChecksumDelta = 0) {
    Bytes record;
    PutLe(record, 3, 4);
    PutLe(record, static_cast<uint32_t>(34 + data.size()), 2);
    PutLe(record, ulChunk, 4);
    PutLe(record, ulOffset, 4);
    PutLe(record, static_cast<uint32_t>(data.size()), 4);
    PutLe(record, FileChecksum(data) + ulChecksumDelta, 4);
    record.insert(record.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) record.push_back(0);
    return record;
}

inline Bytes CloseRecord(const std::string& name, uint32_t ulSize, uint32_t ulTotal) {
    Bytes record;
    PutLe(record, 4, 4);
    PutLe(record, 38, 2);
    PutName(record, name);
    PutLe(record, ulSize, 4);
    PutLe(record, 0, 4);
    PutLe(record, ulTotal, 4);
    PutLe(record, ulTotal, 4);
    return record;
}

// One telegram of one type-24 block from the driver (address 1 unless told).
inline Bytes FileTelegram(uint8_t ucTo, const Bytes& record, uint8_t ucFrom = 1) {
    const auto usLength = static_cast<uint16_t>(record.size() + 4);
    Bytes telegram(10 + record.size(), 0);
    telegram[0] = ucTo;
    telegram[1] = ucFrom;
    telegram[6] = kBlockFile;
    telegram[7] = static_cast<uint8_t>(usLength >> 8);
    telegram[8] = static_cast<uint8_t>(usLength);
    telegram[9] = static_cast<uint8_t>(record.size());
    std::copy(record.begin(), record.end(), telegram.begin() + 10);
    return telegram;
}

}  // namespace plcsim::testing
