// The pattern list's commands and its files.
#include <cstdio>

#include "SampexSelection.h"
#include "SelectionItems.h"

namespace {

// Number put in front of an item when it enters the pattern. RenumberPattern, which runs
// afterwards, sets the item's real number.
constexpr const char* kNewItemNumber = "00\t";

std::string Format(const char* pszFormat, const std::string& strValue) {
    // The first call only measures the length. The second writes into the string with size+1, so
    // the terminator lands on the string's own closing character.
    const int nLength = std::snprintf(nullptr, 0, pszFormat, strValue.c_str());
    std::string strText(static_cast<size_t>(nLength), '\0');
    std::snprintf(strText.data(), strText.size() + 1, pszFormat, strValue.c_str());
    return strText;
}

std::string WithoutLineEnds(std::string strText) {
    std::erase_if(strText, [](char ch) { return ch == '\r' || ch == '\n'; });
    return strText;
}

}  // namespace

UserMessage SampexSelection::LimitReachedMessage() {
    return UserMessage{texts::kLimitReached, BoxIcon::Exclamation};
}

std::optional<UserMessage> SampexSelection::MoveObjectsToPattern() {
    // Objects are walked from last to first and each one is inserted at the old end of the
    // pattern, so moved items keep their object-list order. Example: selected B at index 4 goes to
    // n, then A at index 1 goes to n and pushes B to n+1.
    const size_t stInsertAt = _pattern.Count();
    bool bLimitReached = false;
    for (size_t st = _objects.Count(); st-- > 0;) {
        // Once the pattern is full, no further item moves and the limit message is returned at the
        // end.
        if (IsPatternFull()) {
            bLimitReached = true;
            continue;
        }
        if (!_objects.IsSelected(st)) continue;
        _pattern.Insert(stInsertAt, kNewItemNumber + _objects.Text(st));
        _objects.Erase(st);
    }
    RenumberPattern();
    if (bLimitReached) return LimitReachedMessage();
    return std::nullopt;
}

void SampexSelection::MovePatternToObjects(bool bAll) {
    // Walking backwards keeps the indices still to be visited valid while items are erased.
    for (size_t st = _pattern.Count(); st-- > 0;) {
        if (bAll || _pattern.IsSelected(st)) _pattern.Erase(st);
    }
    RenumberPattern();
    // Removed items reach the object list only through this refresh.
    RefreshObjectList();
}

void SampexSelection::RenumberPattern() {
    for (size_t st = 0; st < _pattern.Count(); ++st) {
        // Pattern numbers start at 2: index 0 gets 2, index 1 gets 3. Only rows whose number
        // differs are rewritten.
        const long lNumber = static_cast<long>(st) + 2;
        if (PatternNumber(_pattern.Text(st)) != lNumber) {
            _pattern.SetText(st, std::to_string(lNumber) + '\t' + WithoutNumber(_pattern.Text(st)));
        }
    }
}

bool SampexSelection::MovePatternItem(size_t stFrom, size_t stTo) {
    // When the move is refused, the numbering is left untouched and false is returned.
    if (!_pattern.MoveItem(stFrom, stTo)) return false;
    RenumberPattern();
    return true;
}

std::optional<UserMessage> SampexSelection::DoubleClickObjects(
    const std::function<bool(int nX, int nY)>& fnIsOverItem) {
    // The move runs only when the gate's recorded right-press position lies over an item.
    if (!_objectGate.AllowsDoubleClick(fnIsOverItem)) return std::nullopt;
    return MoveObjectsToPattern();
}

void SampexSelection::DoubleClickPattern(const std::function<bool(int nX, int nY)>& fnIsOverItem) {
    if (_patternGate.AllowsDoubleClick(fnIsOverItem)) MovePatternToObjects(false);
}

// Only the exact point id names an object: a search for the point id as a part of the item text
// would load "TANK1" as "TANK1_FLAGS" whenever the object itself is filtered out or already in
// the pattern.
std::optional<size_t> SampexSelection::FindObjectItem(const std::string& strPointId) const {
    // An empty key names no object.
    if (strPointId.empty()) return std::nullopt;
    for (size_t st = 0; st < _objects.Count(); ++st) {
        if (PointIdOf(_objects.Text(st)) == strPointId) return st;
    }
    return std::nullopt;
}

bool SampexSelection::PatternHolds(const std::string& strObjectItem) const {
    for (size_t st = 0; st < _pattern.Count(); ++st) {
        // Unlike FindObjectItem, this looks for the whole object item text as a substring of each
        // pattern row without its number.
        if (WithoutNumber(_pattern.Text(st)).find(strObjectItem) != std::string::npos) return true;
    }
    return false;
}

void SampexSelection::AppendToPattern(size_t stObjectIndex) {
    _pattern.Add(kNewItemNumber + _objects.Text(stObjectIndex));
    _objects.Erase(stObjectIndex);
}

bool SampexSelection::AddPatternLine(const std::string& strLine) {
    // The key is the text before the first tab, with CR and LF removed. For example,
    // "BH_TEMP_FLOW\t100\tFlow temperature\r\r" gives "BH_TEMP_FLOW".
    const std::string strKey = WithoutLineEnds(strLine.substr(0, strLine.find('\t')));
    const std::optional<size_t> stFound = FindObjectItem(strKey);
    // The result is true only when the pattern is full, which ends the caller's loop. An unknown
    // key or an item already in the pattern gives false.
    if (!stFound) return false;
    if (PatternHolds(_objects.Text(*stFound))) {
        // An object that is already in the pattern is removed from the object list, so it is not
        // shown in both lists.
        _objects.Erase(*stFound);
        return false;
    }
    if (IsPatternFull()) return true;
    AppendToPattern(*stFound);
    return false;
}

std::optional<UserMessage> SampexSelection::AddLegacyPatternList(
    const std::vector<std::string>& vecStrings) {
    bool bLimitReached = false;
    for (const std::string& strString : vecStrings) {
        const size_t stTab = strString.find('\t');
        // Legacy entries take the key from after their first tab. An entry without a tab gives an
        // empty key, which matches nothing.
        const std::string strKey = stTab == std::string::npos ? "" : strString.substr(stTab + 1);
        const std::optional<size_t> stFound = FindObjectItem(strKey);
        if (!stFound) continue;
        bool bInPattern = false;
        for (size_t st = 0; st < _pattern.Count() && !bInPattern; ++st) {
            bInPattern = PointIdOf(WithoutNumber(_pattern.Text(st))) == strKey;
        }
        if (bInPattern) {
            _objects.Erase(*stFound);
        } else if (IsPatternFull()) {
            // Unlike the newer format, a full pattern does not stop the loop, so items already in
            // the pattern are still removed from the object list.
            bLimitReached = true;
        } else {
            AppendToPattern(*stFound);
        }
    }
    if (bLimitReached) return LimitReachedMessage();
    return std::nullopt;
}

std::optional<UserMessage> SampexSelection::SavePatternFile(const std::string& strPath) {
    std::vector<std::string> vecLines;
    // Saved lines carry no pattern numbers. Loading renumbers them.
    vecLines.reserve(_pattern.Count());
    for (size_t st = 0; st < _pattern.Count(); ++st) {
        vecLines.push_back(WithoutNumber(_pattern.Text(st)));
    }
    if (WritePatternFile(strPath, vecLines)) return std::nullopt;
    return UserMessage{Format(texts::kPatternFileNotWritten, strPath), BoxIcon::Exclamation};
}

std::optional<UserMessage> SampexSelection::AddPatternFile(const std::string& strPath) {
    // A full pattern refuses the load before the file is read.
    if (IsPatternFull()) return LimitReachedMessage();
    PatternFileData data;
    std::optional<UserMessage> message;
    switch (ReadPatternFileData(strPath, data)) {
        case PatternFileStatus::Unreadable:
            // An unreadable file ends the load with no message.
            return std::nullopt;
        case PatternFileStatus::Damaged:
            return UserMessage{Format(texts::kPatternFileDamaged, strPath), BoxIcon::Exclamation};
        case PatternFileStatus::Read:
            break;
    }
    if (data.bLegacy) {
        message = AddLegacyPatternList(data.vecLines);
    } else {
        for (const std::string& strLine : data.vecLines) {
            if (AddPatternLine(strLine)) {
                message = LimitReachedMessage();
                break;
            }
        }
    }
    // Items appended with the placeholder number get their real numbers here.
    RenumberPattern();
    return message;
}

std::optional<UserMessage> SampexSelection::LoadPatternFile(const std::string& strPath) {
    // Loading replaces the pattern: every item goes back to the object list first, then the file
    // is added.
    MovePatternToObjects(true);
    return AddPatternFile(strPath);
}
