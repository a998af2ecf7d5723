// What each received record does: alive records go to the station monitoring, the others become
// updates of process-data objects (only while the driver is attached to the server).
#include <cstring>

#include "BusgateGlobals.h"
#include "DelayByte.h"
#include "FdlDebug.h"
#include "FdlTransport.h"
#include "TelegramRecords.h"
#include "ValueRecord.h"

namespace {

// Station time: two times of 6 bytes; the server takes the second's seconds from the first.
void SetStationTime(std::span<const uint8_t> rec) {
    uint8_t abTime[12];
    std::memcpy(abTime, rec.data(), sizeof abTime);
    abTime[11] = abTime[5];
    DoDrvSetTime(abTime);
}

// Block 16: object, kind, limit number, two delay bytes, value, word.
void SetLimitKind(std::span<const uint8_t> rec) {
    const OBJNUM obj = TgGet16(&rec[0]);
    const uint8_t ucKind = rec[2];
    DOLIMIT limit{};
    limit.usLimit = rec[3];
    const TFVAL tfWord = WordPair(TgGet16(&rec[10]));
    if (ucKind == 1) {
        limit.usDelay1 = DecodeDelay(rec[4]);
        limit.usDelay2 = DecodeDelay(rec[5]);
        DoDrvSetDelay(obj, &limit, tfWord);
    } else if (ucKind == 2) {
        limit.fvValue = ValueRecord(&rec[6]);
        DoDrvSetLimit(obj, &limit, tfWord);
    } else {
        limit.usDelay1 = DecodeDelay(rec[4]);
        limit.usDelay2 = DecodeDelay(rec[5]);
        limit.fvValue = ValueRecord(&rec[6]);
        DoDrvSetParams(obj, &limit, tfWord);
    }
}

void UpdateObject(uint8_t ucType, std::span<const uint8_t> rec) {
    switch (ucType) {
        case BT_TIME:
            SetStationTime(rec);
            break;
        case 4:
        case 10:
        case 14: {  // object, status, value, word
            const FVAL fvValue = ValueRecord(&rec[4]);
            DoDrvSetStatus(TgGet16(&rec[0]), &fvValue, StatusPair(TgGet16(&rec[2])),
                           WordPair(TgGet16(&rec[8])));
            break;
        }
        case 5:
        case 11: {  // object, value, word
            const FVAL fvValue = ValueRecord(&rec[2]);
            DoDrvSetValue(TgGet16(&rec[0]), &fvValue, WordPair(TgGet16(&rec[6])));
            break;
        }
        case 12: {  // object, limit number, value, word
            DOLIMIT limit{};
            limit.usLimit = TgGet16(&rec[2]);
            limit.fvValue = ValueRecord(&rec[4]);
            DoDrvSetDynLimit(TgGet16(&rec[0]), &limit, WordPair(TgGet16(&rec[8])));
            break;
        }
        case 15: {  // object, status: the value stays as it is
            const FVAL fvNone{};
            DoDrvSetStatus(TgGet16(&rec[0]), &fvNone, StatusPair(TgGet16(&rec[2])), TFVAL{0, 0});
            break;
        }
        case BT_RELATIVE_LIMIT:
            SetLimitKind(rec);
            break;
        case 18:  // L, object, text
            DoDrvSetString(TgGet16(&rec[2]), static_cast<uint16_t>(rec.size() - 6),
                           reinterpret_cast<const char*>(&rec[4]));
            break;
        case 21:  // object, word
            DoDrvReceiptAccess(TgGet16(&rec[0]), TgGet16(&rec[2]));
            break;
        default:  // stepped over: 1, 6, 7, 8, 9, 13, 19, 20, 22, 23
            break;
    }
}

}  // namespace

void ApplyRecord(uint8_t ucBus, uint8_t ucSource, uint8_t ucType, std::span<const uint8_t> rec) {
    if (ucType == 2) {  // flag, 0
        AliveReceived(ucBus, ucSource, rec[0]);
        return;
    }
    if (ucType == BT_FILE_TRANSFER) {
        // The file transfer needs no server to answer a station.
        FtRecordReceived(ucBus, ucSource, rec);
        return;
    }
    if (ucType == BT_INITIAL_UPDATE) {
        // The interrogation counts as answered even when no update can reach the server.
        ApplyInitialUpdate(rec);
        return;
    }
    if (g_bServerConnected.load()) UpdateObject(ucType, rec);
}
