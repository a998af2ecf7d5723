/*
 * Mirrors each text to a console stream and to a log file kept as a ring of bounded size. OpenLog
 * finds the first end marker, overwrites it with a begin marker of the same length and writes a
 * new end marker after it. WriteLog writes each text over the last end marker and adds a new one,
 * going back to offset 0 when it would pass the limit. m_ullPos is empty while no file is open, so
 * after a failed write only the console gets text.
 */
#include "kr/RingLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kBof = "===BOF===\r\n";
constexpr std::string_view kEof = "===EOF===\r\n";
constexpr std::string_view kEofSearch = "===EOF===";
constexpr size_t kChunk = 64 * 1024;

}  // namespace

RingLog::RingLog(std::FILE* pConsole, uint64_t ullLimit)
    : m_pConsole(pConsole), m_ullLimit(ullLimit) {}

RingLog::~RingLog() { Close(); }

void RingLog::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_ullPos.reset();
}

void RingLog::OpenLog(const std::filesystem::path& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) return;
    const std::optional<uint64_t> ullMarker = FindEndMarker();
    if (!ullMarker) {
        Close();
        return;
    }
    m_ullPos = *ullMarker;
    if (!WriteAt(kBof)) return;
    WriteAt(kEof);
}

// A marker may straddle two chunks, so each chunk is searched together with the tail of the one
// before it.
std::optional<uint64_t> RingLog::FindEndMarker() const {
    // One byte less than the marker is carried, as much as a marker cut at a chunk border can
    // leave in the earlier chunk; after a first 64 KiB read without a match, ullBase becomes 65528
    // and the next read starts at 65536.
    const size_t stKeep = kEofSearch.size() - 1;
    std::vector<char> buffer(stKeep + kChunk);
    size_t stCarried = 0;
    uint64_t ullBase = 0;  // file offset of buffer[0]
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer.data() + stCarried, kChunk,
                                  static_cast<off_t>(ullBase + stCarried));
        if (n < 0) return std::nullopt;
        // End of file without a marker, an empty file included, makes writing start at offset 0.
        if (n == 0) return 0;
        const std::string_view svWindow(buffer.data(), stCarried + static_cast<size_t>(n));
        const size_t stFound = svWindow.find(kEofSearch);
        if (stFound != std::string_view::npos) return ullBase + stFound;
        const size_t stTail = std::min(stKeep, svWindow.size());
        std::copy(svWindow.end() - static_cast<std::ptrdiff_t>(stTail), svWindow.end(),
                  buffer.begin());
        ullBase += svWindow.size() - stTail;
        stCarried = stTail;
    }
}

// Writes at the current position and moves past the text; a failed write closes the log so
// that no later text lands at a wrong place.
bool RingLog::WriteAt(std::string_view svText) {
    size_t stDone = 0;
    while (stDone < svText.size()) {
        const ssize_t n = ::pwrite(m_fd, svText.data() + stDone, svText.size() - stDone,
                                   static_cast<off_t>(*m_ullPos + stDone));
        if (n <= 0) {
            Close();
            return false;
        }
        stDone += static_cast<size_t>(n);
    }
    *m_ullPos += svText.size();
    return true;
}

void RingLog::WriteLog(std::string_view svText) {
    std::fwrite(svText.data(), 1, svText.size(), m_pConsole);
    if (m_fd < 0 || !m_ullPos) return;
    // pos already counts the old end marker, so text and new marker end within the limit: with pos
    // 100, limit 150 and 50 bytes, the text goes to 89..139 and the marker ends at 150.
    if (*m_ullPos + svText.size() > m_ullLimit) {
        m_ullPos = 0;
    } else {
        *m_ullPos -= std::min<uint64_t>(*m_ullPos, kEof.size());
    }
    if (!WriteAt(svText)) return;
    WriteAt(kEof);
}
