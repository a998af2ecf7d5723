// The console line of a datalogger entry and the views that decide whether it is shown.
#include "DataLogLine.h"

#include <cstdio>

#include "linkcore/telegram.h"

namespace {

constexpr size_t kLineWidth = 80;
constexpr size_t kErrorOnNewLine = 61;
constexpr uint32_t kTimeModulo = 60000;
constexpr uint8_t kTypeAlive = 2;

// Formats up to two unsigned values into a 16-character buffer; anything longer is cut by
// snprintf, which is enough for the short hex and time parts used here.
void Append(std::string& str, const char* pszFormat, unsigned uFirst, unsigned uSecond = 0) {
    char szPart[16];
    std::snprintf(szPart, sizeof szPart, pszFormat, uFirst, uSecond);
    str += szPart;
}

}  // namespace

std::string FormatDataLogLine(const DataLogEntry& entry, uint8_t ucBus, DataLogLineStyle style) {
    std::string strLine;
    // Example: tick 123456 gives 123456 % 60000 = 3456, shown as "03456 ".
    if (style.bTimeStamps) Append(strLine, "%.5u ", entry.ulTick % kTimeModulo);
    // Any bus other than 0 is shown as '1'.
    strLine += ucBus == 0 ? '0' : '1';
    strLine += ':';
    Append(strLine, "%.2x%.2x  ", entry.Channel(), entry.Sap());
    const size_t stTelegram = entry.TelegramLength();
    for (size_t st = 0; st < stTelegram; ++st) {
        const size_t stBefore = strLine.size();
        Append(strLine, "%.2x ", entry.data[st]);
        // When a byte takes the line across a multiple of 80 characters, for example from 79 to
        // 82, two blanks are added after it.
        if (strLine.size() / kLineWidth != stBefore / kLineWidth) strLine += "  ";
    }
    // Short lines are cut to 80 characters before the error part is added, so the error part is
    // never cut.
    if (style.bShortLines && strLine.size() > kLineWidth) strLine.resize(kLineWidth);
    if (entry.HasError()) {
        if (strLine.size() >= kErrorOnNewLine) strLine += "\r\n";
        Append(strLine, "*** %.2x %.2x", entry.data[stTelegram], entry.data[stTelegram + 1]);
    }
    return "\r\n" + strLine;
}

bool DataLogShown(const DataLogEntry& entry, uint8_t ucBus, bool bReceived,
                  const DataLogFilter& filter) {
    // Received entries pass only with the receive view on, and sent entries only with the send
    // view on.
    if (bReceived ? !filter.bReceiveView : !filter.bSendView) return false;
    const size_t stTelegram = entry.TelegramLength();
    // An entry counts as an alive telegram only when it is long enough to hold a first block whose
    // type byte is 2.
    if (!filter.bAliveView && stTelegram > TG_FIRST_BLOCK &&
        entry.data[TG_FIRST_BLOCK + BLOCK_TYPE] == kTypeAlive) {
        return false;
    }
    // Bus 0 is bit value 1 and bus 1 is bit value 2 of the mask, so the default of 3 lets both
    // through.
    if ((filter.ucBusMask & (1u << ucBus)) == 0) return false;
    if (filter.ucStation != 0) {
        // A station filter matches either the destination or the source byte, each checked only
        // when the telegram is long enough to hold it.
        const bool bStation =
            (stTelegram > TG_DESTINATION && entry.data[TG_DESTINATION] == filter.ucStation) ||
            (stTelegram > TG_SOURCE && entry.data[TG_SOURCE] == filter.ucStation);
        if (!bStation) return false;
    }
    return true;
}
