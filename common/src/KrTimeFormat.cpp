// KrTime's pattern forms: AsFormatedString and FromFormatedString.
#include <cctype>
#include <string>
#include <string_view>

#include "kr/KrTime.h"
#include "kr/KrTimeParse.h"

namespace {

// Where a pattern run takes its digits from the 17-digit form YYYYMMDDhhmmssttt. A run is known
// by its last letter and its length, whatever comes before the last letter.
struct RunField {
    char chLast;
    size_t stLen;
    size_t stDigitPos;
};

constexpr RunField RUN_FIELDS[] = {
    {'Y', 4, 0},  {'Y', 2, 2},  {'M', 2, 4},  {'D', 2, 6},  {'h', 2, 8},
    {'m', 2, 10}, {'s', 2, 12}, {'t', 1, 14}, {'t', 2, 14}, {'t', 3, 14},
};

bool IsSeparator(char ch) {
    const auto uch = static_cast<unsigned char>(ch);
    return std::isblank(uch) != 0 || std::ispunct(uch) != 0;
}

const RunField* FindRunField(std::string_view svRun) {
    if (svRun.empty()) return nullptr;
    for (const RunField& field : RUN_FIELDS)
        if (field.chLast == svRun.back() && field.stLen == svRun.size()) return &field;
    return nullptr;
}

}  // namespace

KrString KrTime::AsFormatedString(const KrString& strPattern) const {
    if (!IsNotNull()) return KrString("");
    char achDigits[SORTABLE_LEN];
    const std::string_view svDigits = AsSortableString(achDigits, sizeof achDigits);

    // Every run is as long as its field, so the result is the pattern with each run overwritten.
    const std::string_view svPattern = strPattern.GetCharPtr();
    std::string strResult(svPattern);
    size_t stRunStart = 0;
    while (stRunStart < svPattern.size()) {
        // The first run owns the pattern's first character even when that is a separator.
        size_t stRunEnd = stRunStart == 0 ? 1 : stRunStart;
        while (stRunEnd < svPattern.size() && !IsSeparator(svPattern[stRunEnd])) ++stRunEnd;
        const size_t stRunLen = stRunEnd - stRunStart;
        const RunField* pField = FindRunField(svPattern.substr(stRunStart, stRunLen));
        if (pField == nullptr) return KrString("");
        strResult.replace(stRunStart, stRunLen, svDigits.substr(pField->stDigitPos, stRunLen));
        stRunStart = stRunEnd + 1;
    }
    return KrString(strResult.c_str());
}

KrTime& KrTime::FromFormatedString(const KrString& strPattern, const KrString& strText) {
    int32_t lYear = 0, lMonth = 0, lDay = 0, lHour = 0, lMinute = 0, lSecond = 0, lMillisecond = 0;
    if (KrParseFormatedString(strPattern, strText, lYear, lMonth, lDay, lHour, lMinute, lSecond,
                              lMillisecond))
        *this = KrTime(lYear, lMonth, lDay, lHour, lMinute, lSecond, lMillisecond);
    else
        SetNull();
    return *this;
}
