/*
 * Writes the export file. The formatters build each line as a string ending in CR LF, and
 * FileHandle owns the descriptor and writes a string completely. WriteExportFile opens the target,
 * writes the two header lines and then one data line per grid row, and reports the outcome through
 * the UI. ProbeExportTarget is the earlier check that the target is writable, and it never
 * truncates an existing file.
 */
#include "ExportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "ExportTexts.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kDateTimeLength = 19;  // "YYYY.MM.DD hh:mm:ss"
constexpr mode_t kFileMode = 0666;

// A file descriptor that is closed when it goes.
class FileHandle {
public:
    explicit FileHandle(int hFile) : _hFile(hFile) {}
    ~FileHandle() {
        if (_hFile >= 0) ::close(_hFile);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return _hFile >= 0; }
    // Writes all of strBytes; false when the system refuses part of it.
    bool WriteAll(const std::string& strBytes) {
        size_t stDone = 0;
        while (stDone < strBytes.size()) {
            const ssize_t n = ::write(_hFile, strBytes.data() + stDone, strBytes.size() - stDone);
            // A write interrupted by a signal is retried; a return of 0 counts as failure, so the
            // loop cannot spin forever.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            stDone += static_cast<size_t>(n);
        }
        return true;
    }
    bool Close() {
        // The handle is marked closed before close, so the destructor does not close it a second
        // time even when close fails.
        const int hFile = _hFile;
        _hFile = -1;
        return ::close(hFile) == 0;
    }

private:
    int _hFile;
};

void AppendQuoted(std::string& strLine, const std::string& strText) {
    strLine += "\t\"";
    strLine += strText;
    strLine += '"';
}

}  // namespace

std::string FormatColumnIdLine(const std::vector<std::string>& vecPointIds) {
    // The first cell holds nine quoted blanks and stands above the date-time column.
    std::string strLine = "\"         \"";
    for (const std::string& strId : vecPointIds) {
        AppendQuoted(strLine, strId.starts_with('=') ? strId.substr(1) : strId);
    }
    return strLine + kLineEnd;
}

std::string FormatDescriptionLine(const std::vector<std::string>& vecDescriptions) {
    std::string strLine = "\"Date_Time\"";
    for (const std::string& strText : vecDescriptions) AppendQuoted(strLine, strText);
    return strLine + kLineEnd;
}

std::string FormatDataLine(const ValueGrid& grid, size_t stRow, uint32_t ulTime) {
    const time_t time = static_cast<time_t>(ulTime);
    struct tm parts = {};
    // gmtime_r breaks the seconds down without a zone shift, which matches archive times read as
    // zone-free PC time.
    gmtime_r(&time, &parts);
    char szDate[16];
    char szClock[16];
    std::strftime(szDate, sizeof szDate, "%Y.%m.%d", &parts);
    std::strftime(szClock, sizeof szClock, "%H:%M:%S", &parts);
    std::string strLine = std::string(szDate) + ' ' + szClock;
    const size_t stValuesStart = strLine.size();
    // 400 bytes hold any finite double in fixed notation with six decimals, because the largest
    // has 309 integer digits.
    char szValue[400];
    for (size_t stPoint = 0; stPoint < grid.stPoints; ++stPoint) {
        const double dValue = grid.Cell(stPoint, stRow);
        strLine += '\t';
        if (dValue == kNoValue) {
            strLine += "\"\"";
        } else {
            // Fixed notation with six decimals, as printf's "%lf" writes it.
            const std::to_chars_result result = std::to_chars(szValue, szValue + sizeof szValue,
                                                              dValue, std::chars_format::fixed, 6);
            strLine.append(szValue, result.ptr);
        }
    }
    // Only the values get decimal commas, and the date before stValuesStart keeps its dots; for
    // example, 12.5 becomes 12,500000.
    for (size_t st = stValuesStart; st < strLine.size(); ++st) {
        if (strLine[st] == '.') strLine[st] = ',';
    }
    return strLine + kLineEnd;
}

bool ProbeExportTarget(const std::string& strTarget) {
    if (FileHandle(::open(strTarget.c_str(), O_RDONLY | O_CLOEXEC)).IsOpen()) return true;
    struct stat info;
    if (::stat(strTarget.c_str(), &info) == 0) {
        // There but not readable: whether it can be written is asked without cutting it.
        return FileHandle(::open(strTarget.c_str(), O_WRONLY | O_CLOEXEC)).IsOpen();
    }
    // Because of O_EXCL this only creates a new file, so an existing file is never opened here and
    // then unlinked.
    FileHandle file(::open(strTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) return false;
    file.Close();
    ::unlink(strTarget.c_str());
    return true;
}

ExportWriteResult WriteExportFile(const std::string& strTarget,
                                  const std::vector<std::string>& vecPointIds,
                                  const std::vector<std::string>& vecDescriptions,
                                  const ValueGrid& grid, uint32_t ulFirst, uint32_t ulInterval,
                                  ExportUi& ui) {
    FileHandle file(::open(strTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode));
    if (!file.IsOpen()) {
        ui.Message(texts::kOutputOpenError, BoxIcon::Exclamation);
        return ExportWriteResult::OpenFailed;
    }
    bool bOk = file.WriteAll(FormatColumnIdLine(vecPointIds)) &&
               file.WriteAll(FormatDescriptionLine(vecDescriptions));
    long lRecords = 0;
    for (size_t stRow = 0; bOk && stRow < grid.stRows; ++stRow) {
        // The sum is computed in 64 bits and then cut to 32; for example, row 3 with first 1000
        // and interval 60 gives 1180.
        const uint32_t ulTime = static_cast<uint32_t>(ulFirst + uint64_t{stRow} * ulInterval);
        bOk = file.WriteAll(FormatDataLine(grid, stRow, ulTime));
        ++lRecords;
    }
    // Close runs even after a failed write, so the descriptor is always released and a failing
    // close is also reported as a write error.
    if (!file.Close() || !bOk) {
        ui.Message(texts::kOutputWriteError, BoxIcon::Exclamation);
        return ExportWriteResult::WriteFailed;
    }
    char szDone[160];
    // The message takes the row count and then the column count, giving for example "24 records
    // with 3 Measuring Points each".
    std::snprintf(szDone, sizeof szDone, texts::kRecordsWritten, lRecords,
                  static_cast<long>(vecPointIds.size()));
    ui.Message(szDone, BoxIcon::None);
    return ExportWriteResult::Written;
}
