// The error output: lines on standard error and a bounded copy for readers of the error text.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "kr/KrDebugOutput.h"

void KrDebugOutput::_ErrorOutputToWnd(const char* pszText, const char* pszSource,
                                      unsigned int uLine) {
    const char* pszShown = pszText != nullptr ? pszText : "";
    const size_t stText = strlen(pszShown);
    {
        const std::lock_guard lock(_mtxErrorText);
        // Room for the new line and its "\r\n" is made at the front, as much as the new line
        // takes; a line longer than the whole text keeps only its end.
        if (_strErrorText.size() + stText + 2 > kErrorTextMax)
            _strErrorText.erase(0, std::min(_strErrorText.size(), stText + 2));
        _strErrorText.append(pszShown, stText);
        _strErrorText.append("\r\n");
        if (_strErrorText.size() > kErrorTextMax)
            _strErrorText.erase(0, _strErrorText.size() - kErrorTextMax);

        std::string strLine(pszShown, stText);
        strLine += '\n';
        const int nSaved = errno;
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, strLine.data(), strLine.size());
        errno = nSaved;
    }
    _DebugOutput(pszText, pszSource, uLine);
}

std::string KrDebugOutput::GetErrorText() const {
    const std::lock_guard lock(_mtxErrorText);
    return _strErrorText;
}

void _ErrorOutputToWnd(const char* pszText) {
    KrDebugOutput::Global()._ErrorOutputToWnd(pszText, nullptr, 0);
}
