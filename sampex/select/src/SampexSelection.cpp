// The connection, the drop-downs and the object list under the filters.
#include "SampexSelection.h"

#include <nexa/nexa.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "MaskNumbers.h"
#include "SelectionItems.h"
#include "ServerQueries.h"
#include "kr/KrPathPieces.h"
#include "kr/KrString.h"
#include "kr/KrWildCard.h"

namespace {

// Object numbers are 16-bit, but the scanning loops count in uint32_t up to this value so the
// counter can pass 65535 and end; a uint16_t counter would wrap to 0 and never stop.
constexpr uint32_t kLastObjectNumber = 65535;

// Linear search, so the first occurrence keeps its place and later copies are dropped; the order
// is fixed afterwards by SortEntries.
void AddOnce(std::vector<std::string>& vecEntries, const std::string& strText) {
    if (std::find(vecEntries.begin(), vecEntries.end(), strText) == vecEntries.end()) {
        vecEntries.push_back(strText);
    }
}

// An empty text sorts before any other under ListTextLess, so the leading empty entry of each
// drop-down stays first; stable keeps duplicate section names in server order.
void SortEntries(std::vector<std::string>& vecEntries) {
    std::stable_sort(vecEntries.begin(), vecEntries.end(), ListTextLess);
}

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values, which
// it does not accept.
std::string UpperCase(std::string str) {
    for (char& ch : str) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return str;
}

}  // namespace

SampexSelection::SampexSelection() = default;

SampexSelection::~SampexSelection() { DisconnectServer(); }

// The error_code overload makes a missing or unreadable path give false instead of throwing; the
// empty check comes first.
bool SampexSelection::CanConnect(const std::string& strDoPath) {
    std::error_code ec;
    return !strDoPath.empty() && std::filesystem::is_regular_file(strDoPath, ec);
}

std::string SampexSelection::ProjectPathOf(const std::string& strDoPath) {
    const KrString strDir = KrGetFileDirWithDrive(strDoPath.c_str());
    const KrString strName = KrGetFilenameWithoutLargeExt(strDoPath.c_str());
    return std::string(static_cast<const char*>(strDir)) + static_cast<const char*>(strName);
}

bool SampexSelection::ConnectServer(const std::string& strDoPath) {
    // An unusable path leaves the connection state and every list exactly as they were.
    if (!CanConnect(strDoPath)) return _bConnected;
    // Whatever goes wrong while attaching leaves the selection unconnected; the lists are
    // rebuilt below in any case.
    try {
        // Disconnecting inside the try drops an old connection even when the new attach then fails
        // or throws.
        DisconnectServer();
        // Only a result of 0 counts as attached, and only then is the DO path remembered.
        if (DosvConnectApp(serverqueries::kApplicationName, ProjectPathOf(strDoPath).c_str()) ==
            0) {
            _bConnected = true;
            _strDoPath = strDoPath;
        }
    } catch (...) {
    }
    // RefreshObjectList clears the list before SelectFirstObject runs, so the selection lands on
    // the rebuilt list; unconnected, all three calls leave empty lists and only the empty
    // drop-down entries.
    RefreshObjectList();
    FillDropDowns();
    SelectFirstObject();
    return _bConnected;
}

void SampexSelection::DisconnectServer() {
    if (!_bConnected) return;
    DosvDisconnectApp();
    _bConnected = false;
    _strDoPath.clear();
}

void SampexSelection::FillDropDowns() {
    // Resetting to the single empty entry first means an unconnected selection shows only that
    // entry and a reconnect never keeps old texts.
    _vecTechGroups.assign(1, "");
    _vecStations.assign(1, "");
    _vecSections.assign(1, "");
    if (!_bConnected) return;
    // Every object number is asked for both texts; a failed call just adds nothing.
    for (uint32_t ul = 1; ul <= kLastObjectNumber; ++ul) {
        const auto usObjNo = static_cast<uint16_t>(ul);
        if (const auto strTech = serverqueries::TechId(usObjNo)) AddOnce(_vecTechGroups, *strTech);
        if (const auto strStation = serverqueries::StationDescription(usObjNo)) {
            AddOnce(_vecStations, *strStation);
        }
    }
    // Section names are taken as the server gives them, without the AddOnce check used above.
    for (const std::string& strSection : serverqueries::SectionNames()) {
        _vecSections.push_back(strSection);
    }
    SortEntries(_vecTechGroups);
    SortEntries(_vecStations);
    SortEntries(_vecSections);
}

void SampexSelection::SelectFirstObject() {
    // Index 0 is the first item in ListTextLess order.
    if (!_objects.IsEmpty()) _objects.SetSelected(0, true);
}

void SampexSelection::RefreshObjectList() {
    // Cleared before the connection check, so an unconnected selection always ends with an empty
    // object list.
    _objects.Clear();
    if (!_bConnected) return;

    // Members of the chosen section are read once into a set, so each object costs a hash lookup
    // instead of a cursor walk.
    std::unordered_set<std::string> setSectionMembers;
    if (!_filter.strSection.empty()) {
        for (std::string& strMember : serverqueries::SectionMembers(_filter.strSection)) {
            setSectionMembers.insert(std::move(strMember));
        }
    }
    const std::string strMask = UpperCase(_filter.strMask);
    const MaskNumbers numbers(_filter.bMaskOn ? strMask : std::string());
    std::unordered_set<std::string> setInPattern;
    for (size_t st = 0; st < _pattern.Count(); ++st) {
        setInPattern.insert(WithoutNumber(_pattern.Text(st)));
    }

    for (uint32_t ul = 1; ul <= kLastObjectNumber; ++ul) {
        const auto usObjNo = static_cast<uint16_t>(ul);
        const std::optional<uint32_t> ulType = serverqueries::ObjectType(usObjNo);
        if (!ulType) continue;
        const std::optional<std::string> strPointId = serverqueries::PointId(usObjNo);
        if (!strPointId || strPointId->starts_with('$')) continue;
        // An object passes the mask when the mask's number list contains it or its point id, as
        // given, matches the upper-cased mask.
        if (_filter.bMaskOn && !(numbers.HasList() && numbers.Contains(usObjNo)) &&
            !CheckAsteriskWildCard(strPointId->c_str(), strMask.c_str())) {
            continue;
        }
        if (_filter.bRecordedOnly && !serverqueries::IsRecorded(usObjNo)) continue;
        // Comparing optionals means a failed TechId call (nullopt) never equals the selected
        // group, so such objects are dropped; the same holds for stations below.
        if (!_filter.strTechGroup.empty() &&
            serverqueries::TechId(usObjNo) != std::optional(_filter.strTechGroup)) {
            continue;
        }
        if (!_filter.strStation.empty() &&
            serverqueries::StationDescription(usObjNo) != std::optional(_filter.strStation)) {
            continue;
        }
        if (!_filter.strSection.empty() && !setSectionMembers.contains(*strPointId)) continue;
        if (!MatchesTypeButtons(*ulType, _filter) || serverqueries::IsReferenceObject(usObjNo)) {
            continue;
        }
        // Description gives an empty text on failure, which still yields an item ending in a TAB.
        const std::string strItem =
            ObjectItemText(*strPointId, usObjNo, serverqueries::Description(usObjNo));
        // The sorted list places each new item by ListTextLess.
        if (!setInPattern.contains(strItem)) _objects.Add(strItem);
    }
}
