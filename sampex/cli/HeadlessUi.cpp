/*
 * Two kinds of text come out of a terminal export run: results go to standard output and
 * everything else to standard error. A phase begins with SetTitle and ends at the next SetTitle,
 * which closes the open progress line and, with timings on, prints the phase's wall time first.
 * Progress rewrites one line in place while standard error is a terminal, and _bProgressShown
 * records that such a line is open. Every other output first calls EndProgressLine so that its
 * text starts on a fresh line.
 */
#include "HeadlessUi.h"

#include <unistd.h>

#include <cstdio>

#include "ExportTexts.h"

HeadlessUi::HeadlessUi(bool bOverwrite, bool bTimings)
    : _bOverwrite(bOverwrite), _bTerminal(::isatty(STDERR_FILENO) == 1), _bTimings(bTimings) {}

void HeadlessUi::SetTitle(const std::string& strTitle) {
    // The old phase is closed before the title changes, because EndPhaseTiming reads the title it
    // ends.
    EndProgressLine();
    EndPhaseTiming();
    _strTitle = strTitle;
    _phaseStart = std::chrono::steady_clock::now();
}

void HeadlessUi::EndPhaseTiming() {
    // Only titles with " - " are timed, and the part after it names the phase: "Sampex - Reading"
    // prints "Reading: 1.234 s". On the first call the title is still empty, so nothing is
    // printed.
    const size_t stDash = _strTitle.find(" - ");
    if (!_bTimings || stDash == std::string::npos) return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - _phaseStart;
    std::fprintf(stderr, "%s: %.3f s\n", _strTitle.substr(stDash + 3).c_str(), elapsed.count());
}

void HeadlessUi::SetSamplingText(const std::string& strText) {
    std::fprintf(stderr, "%s: sampling interval %s s\n", texts::kProgramName, strText.c_str());
}

void HeadlessUi::Warning(const std::string& strText) {
    EndProgressLine();
    std::fprintf(stderr, "%s: %s\n", texts::kWarningCaption, strText.c_str());
}

void HeadlessUi::Message(const std::string& strText, BoxIcon icon) {
    EndProgressLine();
    // Plain messages go to standard output and are flushed, so a script reading them sees each one
    // at once. Messages with an icon go to standard error.
    if (icon == BoxIcon::None) {
        std::printf("%s\n", strText.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "%s: %s\n", texts::kProgramName, strText.c_str());
    }
}

bool HeadlessUi::AskYesNo(const std::string& strText, BoxIcon) {
    // Only the overwrite question is answered with yes, and only when --overwrite was given; a
    // script is never asked for another name, so it gives up instead.
    bool bYes = false;
    if (strText == texts::kAskOverwrite) bYes = _bOverwrite;
    // The abort-save question is always answered yes.
    if (strText == texts::kAskAbortSave) bYes = true;
    EndProgressLine();
    // The question and the answer given are echoed, so the log shows each decision.
    std::fprintf(stderr, "%s: %s %s\n", texts::kProgramName, strText.c_str(), bYes ? "Yes" : "No");
    return bYes;
}

// A file dialog is never shown, so every target is refused.
std::optional<std::string> HeadlessUi::ChooseTarget(const std::string&) { return std::nullopt; }

void HeadlessUi::Progress(ExportPhase, long lDone, long lTotal) {
    if (!_bTerminal) return;
    // The carriage return puts each report over the previous one, and no newline follows until
    // EndProgressLine.
    std::fprintf(stderr, "\r%s: %ld of %ld records", _strTitle.c_str(), lDone, lTotal);
    _bProgressShown = true;
}

void HeadlessUi::EndProgressLine() {
    if (!_bProgressShown) return;
    std::fputc('\n', stderr);
    _bProgressShown = false;
}
