// The telegrams of the driver messages without a list.
#include <bit>
#include <ctime>

#include "BusgateGlobals.h"
#include "DriverTelegrams.h"
#include "FdlTransport.h"
#include "PlcFloat.h"
#include "TelegramRecords.h"
#include "linkcore/telegram.h"

namespace {

// Index 127 asks for the first configured master.
constexpr uint16_t kAutomaticTimeMaster = 127;
// Master entries above 63 count as not configured.
constexpr uint8_t kMaxStationAddress = 63;
constexpr uint8_t kInterrogationRecordSize = 255;
constexpr uint16_t kInterrogationLength = 24;

// The time master that receives the time telegram for server station usIndex (127: the first
// configured one); the other master when the chosen one is alive on neither bus.
std::optional<uint8_t> TimeMasterFor(uint16_t usIndex) {
    const uint16_t* pusMasters = g_config.TimeMaster;
    int nChosen = -1;
    if (usIndex == kAutomaticTimeMaster) {
        if (pusMasters[0] <= kMaxStationAddress) {
            nChosen = 0;
        } else if (pusMasters[1] <= kMaxStationAddress) {
            nChosen = 1;
        }
    } else {
        const uint8_t ucAddress = StationAddressOf(usIndex);
        // A station whose address matches neither master gets no time telegram; address 0 never
        // matches.
        if (ucAddress != 0 && ucAddress == pusMasters[0]) {
            nChosen = 0;
        } else if (ucAddress != 0 && ucAddress == pusMasters[1]) {
            nChosen = 1;
        }
    }
    if (nChosen < 0) return std::nullopt;
    const uint16_t usOther = pusMasters[1 - nChosen];
    // Masters {5, 7} with 5 dead on both buses send to 7; masters {5, 200} with 5 dead still send
    // to 5, since 200 is no master.
    if (!StationAlive(static_cast<uint8_t>(pusMasters[nChosen])) && usOther <= kMaxStationAddress) {
        return static_cast<uint8_t>(usOther);
    }
    return static_cast<uint8_t>(pusMasters[nChosen]);
}

// Seconds since 1970-01-01 00:00 UTC as year mod 100, month, day, hour, minute, second.
void PutTime(OutTelegram& telegram, uint32_t ulSeconds) {
    const std::time_t tSeconds = ulSeconds;
    std::tm tmUtc{};
    // tm_year counts from 1900, so mod 100 gives the two-digit year; tm_mon counts from 0, hence
    // the + 1 below.
    gmtime_r(&tSeconds, &tmUtc);
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_year % 100));
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_mon + 1));
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_mday));
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_hour));
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_min));
    telegram.Put8(static_cast<uint8_t>(tmUtc.tm_sec));
}

std::optional<TelegramBytes> TimeTelegram(const DriverMessage& msg) {
    // The upper half of W2 names the server station.
    const std::optional<uint8_t> ucMaster = TimeMasterFor(msg.W2hi());
    if (!ucMaster) return std::nullopt;
    OutTelegram telegram(*ucMaster, BT_TIME, 12);
    // The first time is put together from P as its upper and the low half of W2 as its lower 16
    // bits, the second is W1; two times of 6 bytes make the record size 12.
    PutTime(telegram, (uint32_t{msg.Param()} << 16) + msg.W2lo());
    PutTime(telegram, msg.ulW1);
    return telegram.Finish();
}

// A telegram of one record for the station with server index ulIndex; nothing when it has no
// address.
template <typename PutRecord>
std::optional<TelegramBytes> StationTelegram(uint32_t ulIndex, uint8_t ucBlockType,
                                             uint8_t ucRecordSize, PutRecord putRecord) {
    // Without an address the message yields no telegram and ServeDriverMessage queues nothing.
    const uint8_t ucAddress = StationAddressOf(ulIndex);
    if (ucAddress == 0) return std::nullopt;
    OutTelegram telegram(ucAddress, ucBlockType, ucRecordSize);
    putRecord(telegram);
    return telegram.Finish();
}

std::optional<TelegramBytes> InterrogationTelegram() {
    OutTelegram telegram(TG_ALL_STATIONS, BT_INITIAL_UPDATE, kInterrogationRecordSize);
    // The length word 24 and 22 zero bytes make up the one record: 2 + 22 = 24.
    telegram.Put16(kInterrogationLength);
    for (uint16_t i = 2; i < kInterrogationLength; ++i) telegram.Put8(0);
    return telegram.Finish();
}

}  // namespace

std::optional<TelegramBytes> BuildMessageTelegram(const DriverMessage& msg) {
    switch (msg.Type()) {
        case 1:
            return TimeTelegram(msg);
        case 8:
            // Station in the low half of W1; record: object P, the low byte of the upper half of
            // W1, a zero byte.
            return StationTelegram(msg.W1lo(), 8, 4, [&](OutTelegram& telegram) {
                telegram.Put16(msg.Param());
                telegram.Put8(static_cast<uint8_t>(msg.W1hi()));
                telegram.Put8(0);
            });
        case 14:  // write value: an integer as it stands, an IEEE value in the PLC's format
            return StationTelegram(msg.W2hi(), 23, 6, [&](OutTelegram& telegram) {
                telegram.Put16(msg.Param());
                // A nonzero low half of W2 marks an integer; otherwise the bits of W1 are an IEEE
                // float and are converted.
                telegram.Put32(msg.W2lo() != 0 ? msg.ulW1
                                               : IeeeToPlc(std::bit_cast<float>(msg.ulW1)));
            });
        case 15:
            // Station in the upper half of W1; record: object P, then the low half of W1.
            return StationTelegram(msg.W1hi(), 7, 4, [&](OutTelegram& telegram) {
                telegram.Put16(msg.Param());
                telegram.Put16(msg.W1lo());
            });
        case 17:
            return InterrogationTelegram();
        case 19:
            // Station in the upper half of W2; the record is object P alone.
            return StationTelegram(msg.W2hi(), 19, 2,
                                   [&](OutTelegram& telegram) { telegram.Put16(msg.Param()); });
        case 20:
            // Station in the upper half of W2; the record is the upper, then the lower half of W1.
            return StationTelegram(msg.W2hi(), 20, 4, [&](OutTelegram& telegram) {
                telegram.Put16(msg.W1hi());
                telegram.Put16(msg.W1lo());
            });
        // Any other type gives no telegram.
        default:
            return std::nullopt;
    }
}
