/*
 * Receives one file transfer at a time. Take passes each record to Access, Header, Data or Close
 * by its kind, and these move the receiver between idle, granted and receiving and return the
 * answer to send, if any. Chunks gather in bytes_ and reach the folder only through
 * WriteReceivedFile after a matching close. The scenario settings (refusing, a failing stage, a
 * failing chunk) are checked against the same state. ResourcesWanted reads that state to tell how
 * many receive resources to keep armed.
 */
#include "FileReceiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plcsim {
namespace {

// The name as the log shows it: control bytes as \xHH, so that a name cannot start a line.
std::string Printable(const std::string& name) {
    std::string text;
    for (unsigned char uc : name) {
        // The backslash is escaped as well, so a name containing the text \x41 cannot be read as
        // an escape; a byte 0x0A becomes \x0A.
        if (uc < 0x20 || uc == 0x7F || uc == '\\') {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\x%02X", uc);
            text += szEscape;
        } else {
            text += static_cast<char>(uc);
        }
    }
    return text;
}

// Must be called directly after the failing call, before anything else can change errno.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns a temporary file until it is renamed; removes it otherwise.
class TemporaryFile {
public:
    // mkstemp replaces the XXXXXX inside path_ in place, so path_ holds the real name afterwards;
    // fd_ is negative when no file could be made.
    explicit TemporaryFile(const std::filesystem::path& folder)
        : path_((folder / ".plcsim-receiving-XXXXXX").string()) {
        fd_ = ::mkstemp(path_.data());
    }
    // Unless Keep was called after a successful rename, the temporary name is unlinked, so every
    // early return in WriteReceivedFile leaves nothing behind.
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!bKept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // fd_ is cleared before closing so the destructor never closes the descriptor a second time,
    // whether or not close succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { bKept_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    bool bKept_ = false;
};

// write may take fewer bytes than asked, so it loops until all are written; an interrupted write
// is retried, and a zero return or any other failure gives false.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t stDone = 0;
    while (stDone < bytes.size()) {
        const ssize_t cWritten = ::write(fd, bytes.data() + stDone, bytes.size() - stDone);
        if (cWritten < 0 && errno == EINTR) continue;
        if (cWritten <= 0) return false;
        stDone += static_cast<size_t>(cWritten);
    }
    return true;
}

}  // namespace

// Rejects any name that could leave the folder when joined to it: "..", "a/b" and "a\b" fail,
// "log.txt" passes.
bool SafeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

std::optional<std::string> WriteReceivedFile(const std::filesystem::path& folder,
                                             const std::string& name,
                                             const std::vector<uint8_t>& bytes,
                                             uint32_t ulModified) {
    TemporaryFile temporary(folder);
    if (temporary.Fd() < 0) return SystemError("cannot create a file in " + folder.string());
    // mkstemp makes the file for its owner alone; a received file gets the usual rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mask is read by setting it to 0 and restoring it at once; under a mask of 022 the file
    // gets 0644.
    if (::fchmod(temporary.Fd(), 0666 & ~mask) != 0 || !WriteAll(temporary.Fd(), bytes)) {
        return SystemError("cannot write " + temporary.Path());
    }
    if (ulModified != 0) {
        // The first entry leaves the access time as it is; the second sets the modification time
        // to ulModified whole seconds. A 0 means no time was given, and the file keeps the time of
        // writing.
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ulModified), 0}};
        if (::futimens(temporary.Fd(), times) != 0) {
            return SystemError("cannot set the time of " + temporary.Path());
        }
    }
    // The data is flushed before the final name appears. A failing close also counts as a write
    // failure, since close can report errors from earlier writes.
    if (::fsync(temporary.Fd()) != 0 || !temporary.Close()) {
        return SystemError("cannot write " + temporary.Path());
    }
    const std::filesystem::path target = folder / name;
    // The temporary file lies in the same folder, so the rename puts the complete file under its
    // name in one step and replaces any file already there.
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) {
        return SystemError("cannot rename to " + target.string());
    }
    temporary.Keep();
    return std::nullopt;
}

FileReceiver::FileReceiver(std::filesystem::path folder, uint8_t ucStation, uint8_t ucSap,
                           uint32_t cAhead, TelegramLog& log)
    : folder_(std::move(folder)), station_(ucStation), sap_(ucSap), cAhead_(cAhead), log_(log) {}

void FileReceiver::Note(const std::string& text) {
    log_.Note("file " + std::to_string(station_) + " " + text);
}

// Only the transfer is dropped: bRefusing_, failStage_, failChunk_ and bWithheld_ stay, so the
// scenario's settings outlive a transfer. shrink_to_fit gives back the memory a large file took.
void FileReceiver::Reset() {
    state_ = State::kIdle;
    name_.clear();
    bytes_.clear();
    bytes_.shrink_to_fit();
    nextChunk_ = 1;
    lastOffset_ = 0;
    lastChecksum_ = 0;
    lastSize_ = 0;
}

// Fires once: failStage_ goes back to 0, which matches no stage because stages start at 1, so the
// next record of that stage is answered normally.
bool FileReceiver::Failing(uint32_t ulStage) {
    if (failStage_ != ulStage) return false;
    failStage_ = 0;
    Note("error " + std::to_string(ulStage));
    Reset();
    return true;
}

// Logs the reason and the stage, drops the transfer and gives the error report to send back.
FileAnswer FileReceiver::Error(uint32_t ulStage, const std::string& reason) {
    Note(reason);
    Note("error " + std::to_string(ulStage));
    Reset();
    return {FileKind::kError, ulStage};
}

uint32_t FileReceiver::ResourcesWanted() {
    if (state_ != State::kReceiving) return 1;  // for the header
    // A chunk number past the file's last chunk leaves the close alone.
    if (failChunk_ < nextChunk_ || bytes_.size() == size_) return cAhead_;
    // With cAhead 8, failChunk_ 5 and nextChunk_ 3, only chunks 3 and 4 may come in, so 2 are
    // wanted. Once nextChunk_ reaches 5 this is 0, and the withholding is logged once per
    // transfer. A failChunk_ of 0 is always below nextChunk_, so it withholds nothing.
    const uint32_t cBefore = failChunk_ - nextChunk_;  // chunks still to come in before K
    if (cBefore == 0 && !bWithheld_) {
        bWithheld_ = true;
        Note("leaves no receive resource for chunk " + std::to_string(failChunk_));
    }
    return std::min(cAhead_, cBefore);
}

// Of the handshakes, only an access request is taken. A driver's error report drops the transfer
// without an answer, and a kind outside the enum falls out of the switch to be logged.
std::optional<FileAnswer> FileReceiver::Take(const FileRecord& record) {
    switch (static_cast<FileKind>(record.kind)) {
        case FileKind::kHandshake:
            if (record.value == kFileAccessRequest) return Access(record);
            Note("ignores handshake " + std::to_string(record.value));
            return std::nullopt;
        case FileKind::kHeader:
            return Header(record);
        case FileKind::kData:
            return Data(record);
        case FileKind::kClose:
            return Close(record);
        case FileKind::kError:
            Note("driver reports error " + std::to_string(record.value));
            Reset();
            return std::nullopt;
    }
    Note("ignores record kind " + std::to_string(record.kind));
    return std::nullopt;
}

// The driver asks only when it starts a transfer: whatever ran before is given up.
std::optional<FileAnswer> FileReceiver::Access(const FileRecord&) {
    Reset();
    if (bWithheld_) {  // the failing chunk did its work on the transfer before
        bWithheld_ = false;
        failChunk_ = 0;
    }
    // The refusal is checked before Failing, so while refusing, a scripted access failure is not
    // used up.
    if (bRefusing_) {
        Note("refused");
        return FileAnswer{FileKind::kHandshake, kFileRefused};
    }
    if (Failing(kStageAccess)) return FileAnswer{FileKind::kError, kStageAccess};
    state_ = State::kGranted;
    Note("access granted on SAP " + std::to_string(sap_));
    return FileAnswer{FileKind::kHandshake, kFileGranted};
}

std::optional<FileAnswer> FileReceiver::Header(const FileRecord& record) {
    // The scripted failure is checked before the state, so it fires even for a header that arrives
    // without access.
    if (Failing(kStageHeader)) return FileAnswer{FileKind::kError, kStageHeader};
    if (state_ != State::kGranted) return Error(kStageHeader, "header without access");
    if (!SafeFileName(record.name)) {
        return Error(kStageHeader,
                     "name \"" + Printable(record.name) + "\" is empty or has a folder part");
    }
    name_ = record.name;
    // This size bounds every later chunk, and the close must match it exactly.
    size_ = record.size;
    modified_ = record.modified;
    state_ = State::kReceiving;
    Note("header " + Printable(name_) + " " + std::to_string(size_) + " bytes");
    return FileAnswer{FileKind::kHandshake, kFileHeaderAccepted};
}

std::optional<FileAnswer> FileReceiver::Data(const FileRecord& record) {
    if (Failing(kStageData)) return FileAnswer{FileKind::kError, kStageData};
    if (state_ != State::kReceiving) return Error(kStageData, "data without a header");
    const uint32_t ulChunk = record.value;
    // A repeat of the chunk just taken (its confirmation came too late for the driver).
    if (nextChunk_ > 1 && ulChunk + 1 == nextChunk_ && record.offset == lastOffset_ &&
        record.checksum == lastChecksum_ && record.data.size() == lastSize_) {
        Note("passes over a repeat of chunk " + std::to_string(ulChunk));
        return std::nullopt;
    }
    const std::string chunk = "chunk " + std::to_string(ulChunk);
    // Any other chunk out of order ends the transfer, e.g. chunk 4 while chunk 3 is due.
    if (ulChunk != nextChunk_) {
        return Error(kStageData, chunk + " where " + std::to_string(nextChunk_) + " was due");
    }
    // Chunks must follow each other without a gap: after two chunks of 208 bytes, the next must be
    // at offset 416.
    if (record.offset != bytes_.size()) {
        return Error(kStageData, chunk + " at offset " + std::to_string(record.offset) + " where " +
                                     std::to_string(bytes_.size()) + " was due");
    }
    // The test subtracts from size_ instead of adding to bytes_.size(), so it cannot overflow;
    // this check keeps bytes_.size() from ever exceeding size_.
    if (record.data.size() > size_ - bytes_.size()) {
        return Error(kStageData, chunk + " runs past the size in the header");
    }
    // A bad checksum sends the data-stage error report but does not go through Error, so only "bad
    // checksum" is logged.
    if (FileChecksum(record.data) != record.checksum) {
        Note("bad checksum " + chunk);
        Reset();
        return FileAnswer{FileKind::kError, kStageData};
    }
    bytes_.insert(bytes_.end(), record.data.begin(), record.data.end());
    // The last-chunk fields are kept only for accepted chunks, so the repeat test always compares
    // against the chunk just appended.
    lastOffset_ = record.offset;
    lastChecksum_ = record.checksum;
    lastSize_ = record.data.size();
    ++nextChunk_;
    // An accepted chunk gets no answer.
    return std::nullopt;
}

std::optional<FileAnswer> FileReceiver::Close(const FileRecord& record) {
    if (Failing(kStageClose)) return FileAnswer{FileKind::kError, kStageClose};
    if (state_ != State::kReceiving) return Error(kStageClose, "close without a header");
    if (record.name != name_ || record.size != size_) {
        return Error(kStageClose, "close names another file than the header");
    }
    // All the bytes of the header's size must be in, and the sender's total must equal them.
    if (bytes_.size() != size_ || record.total != bytes_.size()) {
        return Error(kStageClose, "close after " + std::to_string(bytes_.size()) + " of " +
                                      std::to_string(size_) + " bytes, total " +
                                      std::to_string(record.total));
    }
    // A failed write becomes a close-stage error; nothing is left in the folder.
    if (std::optional<std::string> failure = WriteReceivedFile(folder_, name_, bytes_, modified_)) {
        return Error(kStageClose, *failure);
    }
    Note("received " + Printable(name_) + " " + std::to_string(size_) + " bytes");
    // Reset comes after the write, so the receiver is idle again before the close is accepted.
    Reset();
    return FileAnswer{FileKind::kHandshake, kFileCloseAccepted};
}

}  // namespace plcsim
