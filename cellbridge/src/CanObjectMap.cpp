/*
 * Maps the server's process-data objects to the cells of the configured stations. BuildObjectMap
 * lists the server's object numbers a page at a time. For each number, MapObject keeps only CAN
 * cell objects that are not references, asks the server for the station and the address text, and
 * hands them to AssignCanObject. AssignCanObject parses the address with ParseCanAdr and stores
 * the object number as the cell's value object or flag object. PrintObjectMap then lists the
 * result.
 */
#include "CanObjectMap.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CanErrorHandler.h"
#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"

namespace {

constexpr uint32_t kFirstCanType = 20;
constexpr uint32_t kLastCanType = 30;
constexpr uint16_t kObjectPage = 256;  // objects the server lists at a time

// The whole text as a number from nLow to nHigh.
std::optional<int> NumberIn(const char* pchFirst, const char* pchLast, int nLow, int nHigh) {
    int nValue = 0;
    auto [pchEnd, ec] = std::from_chars(pchFirst, pchLast, nValue);
    // Rejects empty text, text that does not start with a digit or a minus sign, and trailing
    // characters: "17" gives 17, but "17x", " 17" and "+17" give nothing.
    if (pchFirst == pchLast || ec != std::errc() || pchEnd != pchLast) return std::nullopt;
    if (nValue < nLow || nValue > nHigh) return std::nullopt;
    return nValue;
}

bool IsCanCellObject(uint16_t usObjNo) {
    TFVAL tfType{};
    if (DoGetObjTyp(usObjNo, &tfType) != 0) return false;
    // Objects whose type cannot be read, or whose type falls outside 20 to 30, are not cell
    // objects.
    if (tfType.ulData < kFirstCanType || tfType.ulData > kLastCanType) return false;
    TFVAL tfIsRef{};
    // If the reference query fails, the object counts as not a reference and is kept; only a
    // successful query answering nonzero excludes it.
    return !(DoIsRefObj(usObjNo, &tfIsRef) == 0 && tfIsRef.ulData != 0);
}

void MapObject(KrDynArray<CanStation>& rStations, uint16_t usObjNo,
               CanErrorHandler& rErrorHandler) {
    if (!IsCanCellObject(usObjNo)) return;
    TFVAL tfStation{};
    // An object whose station cannot be read is skipped silently, with no internal error.
    if (DoGetStationId(usObjNo, &tfStation) != 0) return;
    TFTEXT txAdr{};
    // The address is used only when the query succeeds and returns text; any other answer passes
    // null, which AssignCanObject reports as a missing address.
    const bool bHasAdr = DoGetPoValAdr(usObjNo, &txAdr) == 0 && txAdr.ulTag == NEXA_TAG_TEXT;
    AssignCanObject(rStations, usObjNo, static_cast<int>(tfStation.ulData),
                    bHasAdr ? txAdr.szText : nullptr, rErrorHandler);
}

}  // namespace

std::optional<CanCellAddress> ParseCanAdr(const char* pszAdr) {
    // pszAdr must not be null. "F3.17" gives a flag object for stack 3, cell 17, and "3.17" gives
    // the value object. The empty string has no dot and yields nothing.
    const bool bFlag = pszAdr[0] == 'F';
    const char* pchStack = bFlag ? pszAdr + 1 : pszAdr;
    const char* pchEnd = pchStack + std::strlen(pchStack);
    // strchr finds the first dot, so in "3.1.2" the cell text is "1.2", which NumberIn rejects.
    const char* pchDot = std::strchr(pchStack, '.');
    if (pchDot == nullptr) return std::nullopt;
    const std::optional<int> nStackNo = NumberIn(pchStack, pchDot, 1, CanStack::CAN_STACKS);
    const std::optional<int> nCellNo = NumberIn(pchDot + 1, pchEnd, 1, CanStack::CAN_CELLS);
    if (!nStackNo || !nCellNo) return std::nullopt;
    return CanCellAddress{bFlag, *nStackNo, *nCellNo};
}

void AssignCanObject(KrDynArray<CanStation>& rStations, uint16_t usObjNo, int nStationId,
                     const char* pszAdr, CanErrorHandler& rErrorHandler) {
    for (int l = 0; l < rStations.GetCount(); ++l) {
        CanStation& rStation = rStations.GetAt(l);
        // Every station with a matching number gets the object, so a station number configured
        // twice maps to each copy. An object of an unconfigured station matches none and is
        // dropped without a report.
        if (rStation.GetStationNo() != nStationId) continue;
        if (pszAdr == nullptr) {
            rErrorHandler.InternalError(KrString("Missing CAN-adr. for object %d", usObjNo),
                                        CAN_FILE, __LINE__);
            // The error is reported once per matching station, and the loop goes on to the other
            // stations.
            continue;
        }
        const std::optional<CanCellAddress> adr = ParseCanAdr(pszAdr);
        if (!adr) {
            rErrorHandler.InternalError(KrString("Invalid CAN-adr. for object %d", usObjNo),
                                        CAN_FILE, __LINE__);
            continue;
        }
        CanStack& rStack = rStation.GetStack(adr->nStackNo);
        if (adr->bFlag) {
            rStack.SetFlagObj(adr->nCellNo, usObjNo);
        } else {
            rStack.SetValueObj(adr->nCellNo, usObjNo);
        }
    }
}

void BuildObjectMap(KrDynArray<CanStation>& rStations, CanErrorHandler& rErrorHandler) {
    // The server names the numbers it holds a page at a time; probing all 65,535 numbers one
    // round trip each would hold up the start for seconds and find nothing more.
    std::vector<nexa::op::ObjectRow> rows;
    for (uint32_t ulFrom = 1; ulFrom <= 0xFFFF;
         ulFrom = static_cast<uint32_t>(rows.back().number) + 1) {
        rows.clear();  // the listing appends
        if (nexa::op::ListObjects(static_cast<uint16_t>(ulFrom), kObjectPage, rows) != 0 ||
            rows.empty()) {
            break;
        }
        for (const nexa::op::ObjectRow& row : rows) MapObject(rStations, row.number, rErrorHandler);
    }
}

void PrintObjectMap(const KrDynArray<CanStation>& rStations) {
    for (int l = 0; l < rStations.GetCount(); ++l) {
        const CanStation& rStation = rStations.GetAt(l);
        std::printf("\nStationNo: %d, PccNo: %d", rStation.GetStationNo(),
                    static_cast<int>(rStation.GetPccNo()));
        // Prints every stack and cell, including those with no object, which show object number 0.
        for (int nStackNo = 1; nStackNo <= CanStack::CAN_STACKS; ++nStackNo) {
            const CanStack& rStack = rStation.GetStack(nStackNo);
            for (int nCellNo = 1; nCellNo <= CanStack::CAN_CELLS; ++nCellNo) {
                std::printf("\n stationNdx %d, stack %d, cell %d, objno %d", l, nStackNo, nCellNo,
                            rStack.GetCell(nCellNo).usObjNo);
            }
        }
    }
}
