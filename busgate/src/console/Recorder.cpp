// The recorder file.
#include "Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "BusgateMessages.h"
#include "platform/process.h"

namespace {

// Lets unique_ptr close the recorder file with fclose.
struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// One file at a time; the console text of every thread and the main loop's records go through
// the same lock, so a record is never split by text.
std::mutex s_mutexFile;
// s_pFile and s_file are read and changed only under s_mutexFile.
std::unique_ptr<std::FILE, FileCloser> s_pFile;
std::filesystem::path s_file;

// Callers hold s_mutexFile. Writes nothing while no file is open, and flushes after each write so
// the file is complete up to the last record or text.
void Write(const void* pData, size_t stLength) {
    if (!s_pFile) return;
    std::fwrite(pData, 1, stLength, s_pFile.get());
    std::fflush(s_pFile.get());
}

// This is the console copy hook: text from any thread takes the file lock first, so it lands
// between records and never inside one.
void CopyText(const char* pchText, size_t stLength) {
    std::lock_guard lock(s_mutexFile);
    Write(pchText, stLength);
}

}  // namespace

// Example: 10 data bytes ending in an error word give length 22, so byte 0 is 22 and byte 1 is 0;
// byte 9 is 1, and bytes 10 and 11 repeat the last two data bytes. The header starts zero-filled,
// so without an error bytes 9 to 11 stay 0.
std::vector<uint8_t> RecorderRecord(const DataLogEntry& entry, uint8_t ucBus, bool bReceived) {
    const size_t stLength = entry.data.size() + kRecordHeaderSize;
    std::vector<uint8_t> vec(stLength, 0);
    vec[0] = static_cast<uint8_t>(stLength);
    vec[1] = static_cast<uint8_t>(stLength >> 8);
    vec[2] = bReceived ? 1 : 0;
    for (size_t st = 0; st < 4; ++st) vec[3 + st] = static_cast<uint8_t>(entry.ulTick >> (8 * st));
    vec[7] = ucBus;
    vec[8] = entry.Sap();
    if (entry.HasError()) {
        vec[9] = 1;
        vec[10] = entry.data[entry.data.size() - 2];
        vec[11] = entry.data[entry.data.size() - 1];
    }
    std::copy(entry.data.begin(), entry.data.end(), vec.begin() + kRecordHeaderSize);
    return vec;
}

std::filesystem::path RecorderPath(const std::string& strName) {
    const std::filesystem::path name(strName);
    // A name with a folder part is used as given; a bare name goes into the TESSERA folder.
    return name.has_parent_path() ? name : plat::TesseraDirectory() / name;
}

bool StartRecording(const std::filesystem::path& file, bool bTruncate) {
    {
        std::lock_guard lock(s_mutexFile);
        // The path is stored even when opening fails, so the information page shows the file that
        // was tried.
        s_file = file;
        const int nFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bTruncate ? O_TRUNC : O_APPEND);
        const int nFd = ::open(file.c_str(), nFlags, 0600);
        std::FILE* pFile = nFd >= 0 ? ::fdopen(nFd, "wb") : nullptr;
        // If fdopen fails, the descriptor is closed here because no FILE owns it yet.
        if (pFile == nullptr && nFd >= 0) ::close(nFd);
        s_pFile.reset(pFile);
        if (!s_pFile) return false;
    }
    // Console text is hooked only after the file is open, and after the lock has been released.
    SetConsoleCopy(CopyText);
    return true;
}

void StopRecording() {
    // The console copy is unhooked before the file closes, so no text is routed to the file while
    // it goes.
    SetConsoleCopy(nullptr);
    std::lock_guard lock(s_mutexFile);
    s_pFile.reset();
}

bool Recording() {
    std::lock_guard lock(s_mutexFile);
    return s_pFile != nullptr;
}

std::filesystem::path RecorderFile() {
    std::lock_guard lock(s_mutexFile);
    return s_file;
}

void RecordEntry(const DataLogEntry& entry, uint8_t ucBus, bool bReceived) {
    // The record is built outside the lock; Write drops it when no recording runs.
    const std::vector<uint8_t> vecRecord = RecorderRecord(entry, ucBus, bReceived);
    std::lock_guard lock(s_mutexFile);
    Write(vecRecord.data(), vecRecord.size());
}
