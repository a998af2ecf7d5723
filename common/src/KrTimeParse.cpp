// KrParseFormatedString: a pattern walk that keeps text and pattern in step by position.
#include "kr/KrTimeParse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view PATTERN_LETTERS = "YMDhmst";
// Longer digit runs are cut here; the value saturates long before.
constexpr size_t MAX_FIELD_DIGITS = 255;

bool IsPatternLetter(char ch) { return PATTERN_LETTERS.find(ch) != std::string_view::npos; }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

size_t CountRun(std::string_view sv, size_t stPos, auto isMember) {
    size_t stEnd = stPos;
    while (stEnd < sv.size() && isMember(sv[stEnd])) ++stEnd;
    return stEnd - stPos;
}

// Decimal value of the digits, saturated at the largest field value as the C library's atol
// does with a 32-bit long.
int64_t DigitValue(std::string_view svDigits) {
    constexpr int64_t LIMIT = INT32_MAX;
    int64_t llValue = 0;
    for (char ch : svDigits.substr(0, MAX_FIELD_DIGITS))
        llValue = std::min(LIMIT, llValue * 10 + (ch - '0'));
    return llValue;
}

// The caller's output that a pattern letter fills (non-owning) and whether its run is allowed.
struct FieldSlot {
    int32_t* plTarget;
    bool bRunOk;
};

}  // namespace

bool KrParseFormatedString(const char* pszPattern, const char* pszText, int32_t& lYear,
                           int32_t& lMonth, int32_t& lDay, int32_t& lHour, int32_t& lMinute,
                           int32_t& lSecond, int32_t& lMillisecond, bool bSpan) {
    lYear = lMonth = lDay = lHour = lMinute = lSecond = lMillisecond = 0;
    const std::string_view svPattern = pszPattern != nullptr ? pszPattern : "";
    const std::string_view svText = pszText != nullptr ? pszText : "";
    if (svText.empty()) return false;

    size_t stPat = 0;
    size_t stText = 0;
    // The text never moves past its end, however long the pattern's separators are.
    auto skipSeparators = [&] {
        const size_t stSkip =
            CountRun(svPattern, stPat, [](char ch) { return !IsPatternLetter(ch); });
        stPat += stSkip;
        stText = std::min(svText.size(), stText + stSkip);
    };

    skipSeparators();
    while (stPat < svPattern.size()) {
        if (stText >= svText.size()) return true;
        const char chLetter = svPattern[stPat];
        const size_t stRun = CountRun(svPattern, stPat, [=](char ch) { return ch == chLetter; });
        size_t stDigits = CountRun(svText, stText, IsDigit);
        const size_t stAfterRun = stPat + stRun;
        if (stAfterRun < svPattern.size() && IsPatternLetter(svPattern[stAfterRun]))
            stDigits = std::min(stDigits, stRun);
        int64_t llValue = DigitValue(svText.substr(stText, stDigits));

        FieldSlot field{};
        switch (chLetter) {
            case 'Y':
                field = {&lYear, (stRun == 2 || stRun == 4) && !bSpan};
                if (stRun == 2) llValue += llValue < 90 ? 2000 : 1900;
                break;
            case 'M':
                field = {&lMonth, stRun == 2 && !bSpan};
                break;
            case 'D':
                field = {&lDay, stRun == 2 || bSpan};
                break;
            case 'h':
                field = {&lHour, stRun == 2};
                break;
            case 'm':
                field = {&lMinute, stRun == 2};
                break;
            case 's':
                field = {&lSecond, stRun == 2};
                break;
            default:  // 't', the only letter left
                field = {&lMillisecond, stRun <= 3};
                break;
        }
        *field.plTarget = static_cast<int32_t>(std::min<int64_t>(llValue, INT32_MAX));
        if (!field.bRunOk || stDigits == 0) return false;

        stPat += stRun;
        stText += stDigits;
        skipSeparators();
    }
    return true;
}
