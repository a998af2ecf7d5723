// The echo of the operator's acknowledgements: an acknowledged alarm of a served station is
// confirmed to the server as a status change, as the station would confirm it.
#include <cstdio>
#include <ctime>

#include "CanDriver.h"
#include "kr/KrTimeConvert.h"
#include "nexa/nexa.h"

namespace {

constexpr uint32_t kMsgAcknList = 9;  // driver message: acknowledgement list

}  // namespace

void CanDriver::EchoAckn() {
    uint32_t cWaiting = 0;
    while (DrvQueryQueue(&cWaiting) == 0 && cWaiting > 0) {
        uint32_t ulKind = 0;
        uint32_t ulW1 = 0;
        uint32_t ulW2 = 0;
        if (DrvReadQueueEx(&ulKind, &ulW1, &ulW2, 0) != 0) break;
        if ((ulKind & 0xFFFF) == kMsgAcknList) EchoAcknList(ulW1, ulW2);
    }
}

void CanDriver::EchoAcknList(uint32_t cEntries, uint32_t ulHandle) {
    const ACKNENTRY* pEntries = DrvGetAcknList(ulHandle);
    for (uint32_t i = 0; pEntries != nullptr && i < cEntries; ++i) {
        for (int l = 0; l < m_rStations.GetCount(); ++l) {
            if (m_rStations.GetAt(l).GetStationNo() != pEntries[i].usStation) continue;
            std::printf("\nMSGTY_DO_RECEIPT_ALARM");
            const auto ulNow = static_cast<uint32_t>(std::time(nullptr));
            const TFVAL tfStatus = {NEXA_TAG_STATUS, 0};
            DoDrvSetStatusEx(pEntries[i].usObject, nullptr, tfStatus,
                             static_cast<uint32_t>(KrPcTime2Julian(ulNow)),
                             static_cast<uint32_t>(KrPcTime2Tod(ulNow)));
            std::printf("\nDoDrvSetStatusEx ObjNo %d", pEntries[i].usObject);
            break;
        }
    }
    FreeAcknList(ulHandle);
}
