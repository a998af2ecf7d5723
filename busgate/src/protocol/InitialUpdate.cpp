// Initial update (block type 17), a station's answer to a general interrogation:
// L, object, status, value, 4 flag bytes, word, then (L - 16) / 8 limit entries of
// delay word 1, delay word 2 and value.
#include <cstdio>

#include "BusgateGlobals.h"
#include "Interrogation.h"
#include "ProtocolTexts.h"
#include "TelegramRecords.h"
#include "ValueRecord.h"

namespace {

constexpr size_t kFixedPart = 16;
constexpr size_t kLimitEntry = 8;

DOINITUPD InitialUpdateRecord(std::span<const uint8_t> rec) {
    DOINITUPD init{};
    init.fvValue = ValueRecord(&rec[6]);
    init.tfStatus = StatusPair(TgGet16(&rec[4]));
    for (size_t i = 0; i < sizeof init.abFlags; ++i) init.abFlags[i] = rec[10 + i];
    init.usWord = TgGet16(&rec[14]);
    init.usCount = static_cast<uint16_t>((rec.size() - kFixedPart) / kLimitEntry);
    for (uint16_t i = 0; i < init.usCount; ++i) {
        const uint8_t* pbEntry = &rec[kFixedPart + i * kLimitEntry];
        DOLIMIT& limit = init.aLimits[i];
        limit.usLimit = static_cast<uint16_t>(i + 1);
        limit.usDelay1 = pbEntry[1];  // the low bytes of the delay words
        limit.usDelay2 = pbEntry[3];
        limit.fvValue = ValueRecord(pbEntry + 4);
    }
    return init;
}

}  // namespace

void ApplyInitialUpdate(std::span<const uint8_t> rec) {
    InterrogationAnswered();
    if (!g_bServerConnected.load()) return;
    const OBJNUM obj = TgGet16(&rec[2]);
    const DOINITUPD init = InitialUpdateRecord(rec);
    DoDrvSetInitialUpdate(obj, &init);
    std::printf(kInitialUpdateLine, obj, init.tfStatus.ulData);
    std::fflush(stdout);
}
