/*
 * Writes an ArchivePlan to disk. WriteArchive opens and locks the file, empties it, writes the
 * header and one directory entry per object, then every physical record, and finally sets the file
 * size, so any range never written stays a hole. PlanChunks lays out a record's written ranges
 * once. FillRecord then rewrites those same buffers in place for each logical record, so the
 * chunks are shared state reused across records. Failures come back as text that includes errno's
 * message, and an empty string means success.
 */
#include "archive_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace archgen {
namespace {

// Slots closer than this are written in one piece: the zeros between them land in a block that
// is allocated anyway.
constexpr int64_t kMergeGap = 4096;

class File {
public:
    // There is no O_TRUNC here: the file is emptied only after the lock is taken, so a file held
    // by a reader keeps its contents.
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_WRONLY | O_CREAT, 0644)) {}
    ~File() {
        if (fd_ >= 0) close(fd_);
    }
    // Copying is deleted so the descriptor is closed exactly once.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A byte range inside a record, starting at a record offset.
struct Chunk {
    int64_t offset;
    std::vector<uint8_t> bytes;
};

// Reads errno, so it must be called right after the failing system call.
std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// pwrite may write less than asked. The loop continues from where it stopped, retries EINTR, and
// treats a zero-byte write as failure so it cannot spin forever.
bool WriteAt(int fd, const uint8_t* pb, size_t size, int64_t offset) {
    while (size > 0) {
        ssize_t n = pwrite(fd, pb, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pb += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// The parts of every record that carry data: the logical record number and the object slots,
// neighbouring ones merged.
std::vector<Chunk> PlanChunks(const std::vector<ObjectPlan>& objects) {
    std::vector<int64_t> numbers;
    for (const ObjectPlan& object : objects) numbers.push_back(object.number);
    // Sorting means each slot only has to be compared with the last chunk built so far.
    std::sort(numbers.begin(), numbers.end());
    std::vector<Chunk> chunks{{0, std::vector<uint8_t>(binarch::kLogRecNoSize)}};
    for (int64_t n : numbers) {
        int64_t offset = binarch::SlotOffset(n);
        Chunk& last = chunks.back();
        int64_t end = last.offset + static_cast<int64_t>(last.bytes.size());
        // A gap under kMergeGap is absorbed: the last chunk grows to end at this slot's end, and
        // the bytes between stay zero.
        if (offset - end < kMergeGap) {
            last.bytes.resize(static_cast<size_t>(offset + binarch::kSlotSize - last.offset));
        } else {
            chunks.push_back({offset, std::vector<uint8_t>(binarch::kSlotSize)});
        }
    }
    return chunks;
}

// FillRecord stores L in the first chunk, then finds, for each object, the chunk that holds its
// slot's start and writes the value and status there. Bytes no object owns are never touched, so
// they keep the zeros from PlanChunks.
void FillRecord(std::vector<Chunk>& chunks, const std::vector<ObjectPlan>& objects, int64_t L) {
    binarch::StoreLe<int64_t>(chunks.front().bytes.data(), L);
    for (const ObjectPlan& object : objects) {
        int64_t offset = binarch::SlotOffset(object.number);
        for (Chunk& chunk : chunks) {
            if (offset < chunk.offset ||
                offset >= chunk.offset + static_cast<int64_t>(chunk.bytes.size())) {
                continue;
            }
            uint8_t* pb = chunk.bytes.data() + (offset - chunk.offset);
            binarch::StoreLe<uint32_t>(pb, ValueBits(object, L));
            binarch::StoreLe<uint16_t>(pb + binarch::kSlotOffsetStatus, object.status);
            break;
        }
    }
}

// The header and each entry start zeroed, so fields the plan does not set are written as zeros,
// and a short point id stays NUL-terminated.
std::string WriteHeaderAndDirectory(int fd, const ArchivePlan& plan) {
    uint8_t header[binarch::kHeaderSize] = {};
    binarch::StoreLe<int32_t>(header + binarch::kHeaderOffsetVersion, plan.version);
    binarch::StoreLe<int64_t>(header + binarch::kHeaderOffsetInterval, plan.interval);
    binarch::StoreLe<int64_t>(header + binarch::kHeaderOffsetMaxRecords, plan.maxRecords);
    binarch::StoreStartTime(header, plan.start);
    if (!WriteAt(fd, header, sizeof header, 0)) return SystemError("cannot write header");
    for (const ObjectPlan& object : plan.objects) {
        uint8_t entry[binarch::kDirEntrySize] = {};
        std::memcpy(entry, object.pointId.data(), object.pointId.size());
        binarch::StoreLe<uint32_t>(entry + binarch::kEntryOffsetValueFormat, object.valueFormat);
        if (!WriteAt(fd, entry, sizeof entry, binarch::DirEntryOffset(object.number))) {
            return SystemError("cannot write directory");
        }
    }
    return "";
}

std::string WriteRecords(int fd, const ArchivePlan& plan) {
    std::vector<Chunk> chunks = PlanChunks(plan.objects);
    std::vector<Chunk> emptyRecord{{0, std::vector<uint8_t>(binarch::kLogRecNoSize)}};
    // Each physical record reuses the same chunk buffers. Only the offset changes, as
    // RecordOffset(p) plus the chunk's offset within the record.
    for (int64_t p = 0; p < plan.PhysicalRecords(); ++p) {
        int64_t L = plan.LogRecNoAt(p);
        std::vector<Chunk>* pChunks = &chunks;
        if (L == binarch::kEmptyLogRecNo) {
            // An empty slot carries only its marker; its values stay zero.
            pChunks = &emptyRecord;
            // Only the first kLogRecNoSize bytes are written, so the slots of an empty record stay
            // holes or zeros.
            binarch::StoreLe<int64_t>(emptyRecord.front().bytes.data(), L);
        } else {
            FillRecord(chunks, plan.objects, L);
        }
        for (const Chunk& chunk : *pChunks) {
            if (!WriteAt(fd, chunk.bytes.data(), chunk.bytes.size(),
                         binarch::RecordOffset(p) + chunk.offset)) {
                return SystemError("cannot write record");
            }
        }
    }
    return "";
}

}  // namespace

std::string WriteArchive(const std::string& path, const ArchivePlan& plan) {
    File file(path);
    if (file.fd() < 0) return SystemError(("cannot create " + path).c_str());
    // LOCK_NB makes this fail at once when another descriptor holds any lock, before anything has
    // been changed.
    if (flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return SystemError(("cannot lock " + path).c_str());
    // Emptying first means no data from an earlier file survives in ranges this run leaves
    // unwritten.
    if (ftruncate(file.fd(), 0) != 0) return SystemError("cannot empty the file");
    std::string error = WriteHeaderAndDirectory(file.fd(), plan);
    if (error.empty()) error = WriteRecords(file.fd(), plan);
    if (!error.empty()) return error;
    // By default the file ends after the last physical record. A planned size may cut away written
    // bytes or add zeros at the end.
    int64_t size = plan.fileSize.value_or(binarch::RecordOffset(plan.PhysicalRecords()));
    if (ftruncate(file.fd(), size) != 0) return SystemError("cannot set the file size");
    return "";
}

}  // namespace archgen
