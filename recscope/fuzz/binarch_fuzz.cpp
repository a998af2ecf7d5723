// Fuzz entry of the archive reader. An input describes an archive compactly, since a real one
// starts its records behind 1.7 MB of directory:
//   36 bytes header | entries 0..7 of the directory (27 bytes each) | per record its first
//   kRecordPrefix bytes (logical number and the slots of objects 0..7) | a tail of fewer bytes
// The archive is built sparsely from it in memory (an input too short for header and entries is
// the whole file) and every report runs on it. Errors are expected; crashes, hangs and reads of
// uninitialised memory are not.
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "BinArch.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"

namespace {

constexpr int64_t kEntries = 8;
constexpr int64_t kRecordPrefix = binarch::SlotOffset(kEntries);
constexpr int64_t kDescribedHead = binarch::kHeaderSize + binarch::kDirEntrySize * kEntries;

class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("archive", 0)) {}
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool Write(const uint8_t* pb, size_t stLen, int64_t i64Offset) {
        return pwrite(fd_, pb, stLen, i64Offset) == static_cast<ssize_t>(stLen);
    }
    bool SetSize(int64_t i64Size) { return ftruncate(fd_, i64Size) == 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

bool BuildArchive(MemoryFile& file, const uint8_t* data, size_t size) {
    if (static_cast<int64_t>(size) < kDescribedHead) return file.Write(data, size, 0);
    if (!file.Write(data, binarch::kHeaderSize, 0) ||
        !file.Write(data + binarch::kHeaderSize, kDescribedHead - binarch::kHeaderSize,
                    binarch::kDirectoryOffset)) {
        return false;
    }
    int64_t i64Rest = static_cast<int64_t>(size) - kDescribedHead;
    int64_t i64Records = i64Rest / kRecordPrefix;
    const uint8_t* pb = data + kDescribedHead;
    for (int64_t p = 0; p < i64Records; ++p, pb += kRecordPrefix) {
        if (!file.Write(pb, kRecordPrefix, binarch::RecordOffset(p))) return false;
    }
    // The tail stands for an incomplete record of that many bytes.
    return file.SetSize(binarch::RecordOffset(i64Records) + i64Rest % kRecordPrefix);
}

void RunReports(const std::string& path, const uint8_t* data, size_t size) {
    BinArch binArch;
    try {
        binArch.Open(path.c_str());
        binArch.PrintInfo();
        binArch.PrintObjectList();
        binArch.PrintRecordList();
    } catch (const KrError&) {
        return;
    }
    char achPointId[binarch::kPointIdSize + 1] = {};
    if (static_cast<int64_t>(size) >= kDescribedHead) {
        std::memcpy(achPointId, data + binarch::DirEntryOffset(1), binarch::kPointIdSize);
    }
    try {
        binArch.PrintObjectHistory(achPointId);
    } catch (const KrError&) {
    }
    for (int64_t i64LogRecNo : {int64_t{-1}, int64_t{0}, int64_t{2}}) {
        try {
            binArch.PrintTimeSlice(binArch.GetLogRecTime(i64LogRecNo));
        } catch (const KrError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KrGranularity::_AllocMem(0x4000000);
    // The reports are not the point here; keep the terminal quiet and the runs fast.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile file;
    if (!file.IsOpen() || !BuildArchive(file, data, size)) return 0;
    RunReports(file.Path(), data, size);
    return 0;
}
