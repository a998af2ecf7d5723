// The configuration record's file form: fixed offsets, little-endian numbers.
#include "BusgateConfig.h"

#include <cstring>

namespace {

// Each offset ends the room of the field before it. TimeMaster's two words fill 8 to 11,
// StationAddress has 32 to 159, and StationList has 160 to 223.
enum : size_t {
    kOffOwnAddress = 0,
    kOffBoardLetter = 2,
    kOffAckDelay = 4,
    kOffAliveInterval = 6,
    kOffTimeMaster = 8,
    kOffMaxRepeat = 12,
    kOffRepeatDelay = 14,
    kOffPartnerCount = 16,
    kOffPlcCount = 18,
    kOffSapsPerPlc = 20,
    kOffReserved = 22,
    kOffReceiveRingSize = 24,
    kOffTransmitRingSize = 28,
    kOffStationAddress = 32,
    kOffStationList = 160,
    kOffServerPath = 224,
};

// The file form ends exactly with ServerPath. Moving any field past it breaks the build here.
static_assert(kOffServerPath + sizeof(BusgateConfig::ServerPath) == kBusgateConfigSize);

// Bytes are assembled one by one, so the host's byte order and alignment play no part.
uint16_t Get16(const uint8_t* pb) { return static_cast<uint16_t>(pb[0] | (pb[1] << 8)); }

uint32_t Get32(const uint8_t* pb) { return uint32_t{Get16(pb)} | (uint32_t{Get16(pb + 2)} << 16); }

void Put16(uint8_t* pb, uint16_t us) {
    pb[0] = static_cast<uint8_t>(us);
    pb[1] = static_cast<uint8_t>(us >> 8);
}

void Put32(uint8_t* pb, uint32_t ul) {
    Put16(pb, static_cast<uint16_t>(ul));
    Put16(pb + 2, static_cast<uint16_t>(ul >> 16));
}

}  // namespace

BusgateConfig DecodeBusgateConfig(const uint8_t* pbFile, size_t stLength) {
    // The buffer starts zeroed, so a short or null file leaves the missing fields 0. A 10-byte
    // file, for example, yields 0 from MaxRepeat on. Bytes beyond kBusgateConfigSize are ignored.
    uint8_t ab[kBusgateConfigSize] = {};
    if (pbFile != nullptr) std::memcpy(ab, pbFile, stLength < sizeof(ab) ? stLength : sizeof(ab));

    BusgateConfig config;
    config.OwnAddress = Get16(ab + kOffOwnAddress);
    config.BoardLetter[0] = static_cast<char>(ab[kOffBoardLetter]);
    config.BoardLetter[1] = static_cast<char>(ab[kOffBoardLetter + 1]);
    config.AckDelay = Get16(ab + kOffAckDelay);
    config.AliveInterval = Get16(ab + kOffAliveInterval);
    config.TimeMaster[0] = Get16(ab + kOffTimeMaster);
    config.TimeMaster[1] = Get16(ab + kOffTimeMaster + 2);
    config.MaxRepeat = Get16(ab + kOffMaxRepeat);
    config.RepeatDelay = Get16(ab + kOffRepeatDelay);
    config.PartnerCount = Get16(ab + kOffPartnerCount);
    config.PlcCount = Get16(ab + kOffPlcCount);
    config.SapsPerPlc = Get16(ab + kOffSapsPerPlc);
    std::memcpy(config.Reserved, ab + kOffReserved, sizeof(config.Reserved));
    config.ReceiveRingSize = Get32(ab + kOffReceiveRingSize);
    config.TransmitRingSize = Get32(ab + kOffTransmitRingSize);
    std::memcpy(config.StationAddress, ab + kOffStationAddress, sizeof(config.StationAddress));
    std::memcpy(config.StationList, ab + kOffStationList, sizeof(config.StationList));
    // ServerPath is copied raw; no terminating zero is enforced here.
    std::memcpy(config.ServerPath, ab + kOffServerPath, sizeof(config.ServerPath));
    return config;
}

void EncodeBusgateConfig(const BusgateConfig& config, uint8_t (&abFile)[kBusgateConfigSize]) {
    // The memset zeroes any bytes between fields, so encoding and then decoding returns the same
    // record.
    std::memset(abFile, 0, sizeof(abFile));
    Put16(abFile + kOffOwnAddress, config.OwnAddress);
    abFile[kOffBoardLetter] = static_cast<uint8_t>(config.BoardLetter[0]);
    abFile[kOffBoardLetter + 1] = static_cast<uint8_t>(config.BoardLetter[1]);
    Put16(abFile + kOffAckDelay, config.AckDelay);
    Put16(abFile + kOffAliveInterval, config.AliveInterval);
    Put16(abFile + kOffTimeMaster, config.TimeMaster[0]);
    Put16(abFile + kOffTimeMaster + 2, config.TimeMaster[1]);
    Put16(abFile + kOffMaxRepeat, config.MaxRepeat);
    Put16(abFile + kOffRepeatDelay, config.RepeatDelay);
    Put16(abFile + kOffPartnerCount, config.PartnerCount);
    Put16(abFile + kOffPlcCount, config.PlcCount);
    Put16(abFile + kOffSapsPerPlc, config.SapsPerPlc);
    std::memcpy(abFile + kOffReserved, config.Reserved, sizeof(config.Reserved));
    Put32(abFile + kOffReceiveRingSize, config.ReceiveRingSize);
    Put32(abFile + kOffTransmitRingSize, config.TransmitRingSize);
    std::memcpy(abFile + kOffStationAddress, config.StationAddress, sizeof(config.StationAddress));
    std::memcpy(abFile + kOffStationList, config.StationList, sizeof(config.StationList));
    std::memcpy(abFile + kOffServerPath, config.ServerPath, sizeof(config.ServerPath));
}
