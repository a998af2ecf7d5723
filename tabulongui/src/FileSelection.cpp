/*
 * Text rules for the file field: the pattern swap when the direction changes, the file dialog's
 * filters, where the folder dialog starts and what its choice becomes. Only DirectoryDialogStart
 * looks at the file system.
 */
#include "FileSelection.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "TabulonGuiStrings.h"
#include "TabulonGuiValues.h"

namespace {

// Each search resumes after the inserted text, so a "*.dbf" just turned into "*.dbf.xml" is not
// found and replaced again.
void ReplaceAll(std::string& strText, std::string_view svFrom, std::string_view svTo) {
    for (size_t stPos = strText.find(svFrom); stPos != std::string::npos;
         stPos = strText.find(svFrom, stPos + svTo.size()))
        strText.replace(stPos, svFrom.size(), svTo);
}

}  // namespace

std::string ApplyDirection(const std::string& strFile, int nDirection) {
    std::string strResult = strFile;
    if (nDirection == kDirectionDbfToXml)
        ReplaceAll(strResult, "*.dbf.xml", "*.dbf");
    else
        ReplaceAll(strResult, "*.dbf", "*.dbf.xml");
    return strResult;
}

FileDialogFilters FileFiltersFor(int nDirection) {
    const char* pszOwn =
        LoadGuiString(nDirection == kDirectionDbfToXml ? IDS_FILTER_DBF : IDS_FILTER_DBFXML);
    return {{LoadGuiString(IDS_FILTER_ALL), pszOwn}, pszOwn};
}

std::string DirectoryDialogStart(const std::string& strFile) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as not a directory instead of
    // throwing.
    if (!strFile.empty() && std::filesystem::is_directory(strFile, ec)) return strFile;
    const size_t stSlash = strFile.rfind('/');
    return stSlash == std::string::npos ? std::string() : strFile.substr(0, stSlash + 1);
}

std::string PatternInDirectory(const std::string& strDirectory, int nDirection) {
    std::string strPattern = strDirectory;
    if (strPattern.empty() || strPattern.back() != '/') strPattern += '/';
    strPattern += nDirection == kDirectionDbfToXml ? "*.dbf" : "*.dbf.xml";
    return strPattern;
}
