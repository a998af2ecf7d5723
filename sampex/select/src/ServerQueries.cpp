/*
 * Wraps the process-data server's client calls that read object properties and data sections,
 * turning a nonzero return code into nullopt, an empty text or false. Text results count only when
 * the top byte of their tag marks a text, or for point ids also kKindPointIdText. Section lists
 * walk a named cursor through create, open, fetch, close and delete; both lists use the one name
 * kCursorName, and each walk deletes its cursor before returning.
 */
#include "ServerQueries.h"

#include <nexa/nexa.h>

namespace serverqueries {

namespace {

constexpr uint32_t kKindMask = 0xFF000000;
constexpr uint32_t kKindPointIdText = 0x04000000;

// The mask keeps only the tag's top byte, which carries its kind.
bool IsText(uint32_t ulTag) { return (ulTag & kKindMask) == NEXA_TAG_TEXT; }

// The return code is checked before the tag, and szText is read only after both checks pass.
std::optional<std::string> TextOf(int nResult, const TFTEXT& text, bool bPointId) {
    if (nResult != 0) return std::nullopt;
    if (!IsText(text.ulTag) && !(bPointId && (text.ulTag & kKindMask) == kKindPointIdText)) {
        return std::nullopt;
    }
    return std::string(text.szText);
}

// Walks a cursor named kCursorName from its first entry until a fetch gives no entry; a cursor
// that cannot be created gives nothing.
template <typename Visit>
void WalkCursor(bool bDirectory, const Visit& visit) {
    // A cursor that cannot be created needs no delete; one that cannot be opened is still deleted
    // below.
    if ((bDirectory ? SdDirCreateCursor(kCursorName) : SdCreateCursor(kCursorName)) != 0) return;
    if ((bDirectory ? SdDirOpenCursor(kCursorName) : SdOpenCursor(kCursorName)) == 0) {
        // Starting at null means the walk visits nothing when the first fetch leaves no entry;
        // fetch return codes are not checked, only the pointer.
        SDENTRY* pEntry = nullptr;
        if (bDirectory) {
            SdDirFetchFirstEntry(kCursorName, &pEntry);
        } else {
            SdFetchFirstEntry(kCursorName, &pEntry);
        }
        while (pEntry != nullptr) {
            visit(*pEntry);
            if (bDirectory) {
                SdDirFetchNextEntry(kCursorName, &pEntry);
            } else {
                SdFetchNextEntry(kCursorName, &pEntry);
            }
        }
        if (bDirectory) {
            SdDirCloseCursor(kCursorName);
        } else {
            SdCloseCursor(kCursorName);
        }
    }
    if (bDirectory) {
        SdDirDeleteCursor(kCursorName);
    } else {
        SdDeleteCursor(kCursorName);
    }
}

}  // namespace

std::optional<uint32_t> ObjectType(uint16_t usObjNo) {
    TFVAL tfType{};
    if (DoGetObjTyp(usObjNo, &tfType) != 0) return std::nullopt;
    // The type is the value part of the tagged result.
    return tfType.ulData;
}

std::optional<std::string> PointId(uint16_t usObjNo) {
    TFTEXT text{};
    return TextOf(DoGetPointId(usObjNo, &text), text, true);
}

std::string Description(uint16_t usObjNo) {
    TFTEXT text{};
    // A failed call gives an empty description rather than nothing, so callers can always build an
    // item text.
    if (DoGetDescr(usObjNo, &text) != 0) return "";
    return text.szText;
}

std::optional<std::string> TechId(uint16_t usObjNo) {
    TFTEXT text{};
    return TextOf(DoGetTechId(usObjNo, &text), text, false);
}

std::optional<std::string> StationDescription(uint16_t usObjNo) {
    TFTEXT text{};
    return TextOf(DoGetStationDescr(usObjNo, &text), text, false);
}

bool IsRecorded(uint16_t usObjNo) {
    // Object and attribute are passed as tagged values; the result counts as recorded only when
    // its tag is set and not NEXA_TAG_WORD and its value is nonzero.
    const TFVAL tfObject{NEXA_TAG_OBJECT, usObjNo};
    const TFVAL tfAttribute{NEXA_TAG_ATTRIBUTE, kAttributeRecorded};
    TFVAL tfResult{};
    if (DoGetAttribute(&tfObject, &tfAttribute, &tfResult) != 0) return false;
    return tfResult.ulTag != 0 && tfResult.ulTag != NEXA_TAG_WORD && tfResult.ulData != 0;
}

bool IsReferenceObject(uint16_t usObjNo) {
    TFVAL tfIsRef{};
    // Both a successful call and a nonzero value are needed; a failing call reads as not a
    // reference object.
    return DoIsRefObj(usObjNo, &tfIsRef) == 0 && tfIsRef.ulData != 0;
}

std::vector<std::string> SectionNames() {
    std::vector<std::string> vecNames;
    WalkCursor(true, [&](const SDENTRY& entry) {
        TFTEXT text{};
        if (SdDirGetId(&entry, &text) == 0) vecNames.emplace_back(text.szText);
    });
    return vecNames;
}

std::vector<std::string> SectionMembers(const std::string& strSection) {
    std::vector<std::string> vecMembers;
    WalkCursor(false, [&](const SDENTRY& entry) {
        TFTEXT textId{};
        TFTEXT textPointId{};
        // Entries whose id cannot be read or differs from strSection byte for byte are skipped; a
        // member whose point id cannot be read is left out.
        if (SdGetId(&entry, &textId) != 0 || strSection != textId.szText) return;
        if (SdGetPointId(&entry, &textPointId) == 0) vecMembers.emplace_back(textPointId.szText);
    });
    return vecMembers;
}

}  // namespace serverqueries
