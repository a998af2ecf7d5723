/*
 * Reports a fatal condition and then throws it as a KrError. The text is committed to the debug
 * output, a beep sequence plays, and a state snapshot is reported to the debug output and to
 * stderr. Finally an error box shows the program path and the text, and the throw happens after
 * the box returns.
 */
#include "kr/KrThrow.h"

#include <cstdio>
#include <memory>

#include "kr/KrDebugOutput.h"
#include "kr/KrGranularityState.h"
#include "platform/beep.h"
#include "platform/message_box.h"

void KrThrow(const char* pszText) {
    if (pszText == nullptr) pszText = "";
    _DebugOutput("*********************KrThrow**************************");
    _DebugOutput(pszText);
    KrDebugCommit();

    constexpr unsigned int kauFrequencies[] = {220, 440, 880, 440, 220, 440, 880};
    // Seven tones of 500 ms each hold the failing thread for about 3.5 seconds.
    for (const unsigned int uFrequency : kauFrequencies) plat::Beep(uFrequency, 500);

    // The snapshot is large; it stays off the stack of the thread that fails.
    const auto pState = std::make_unique<KrGranularityState>();
    pState->Take();
    pState->ReportToDebugOutput();
    // stdout is flushed before the short report goes to stderr, so pending output is not mixed
    // into it.
    fflush(stdout);
    pState->ReportShort(stderr);

    plat::MessageBox(KrDebugOutput::Global().GetProgramPath(), pszText, plat::BoxIcon::Error);
    throw KrError(pszText);
}
