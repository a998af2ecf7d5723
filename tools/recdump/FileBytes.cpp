/*
 * Reads a whole file into a FileBytes. Open opens the file read-only, maps a non-empty regular
 * file privately, and reads anything else that is not a folder, such as a pipe, into read_. bytes_
 * views whichever holds the data. The Descriptor closes the file on every return path; the mapping
 * stays usable after that and is unmapped by the destructor using bytes_.size(). On failure Open
 * returns nullptr and puts the errno text, or "is a folder", into error.
 */
#include "FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recdump {
namespace {

// Closes the descriptor when it goes out of scope, so no return in Open leaks it; a negative value
// from a failed open is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Appends 64 KiB chunks until read reports end of file, retrying reads that a signal interrupted.
// On failure it returns false with errno still set for the caller's strerror, and the bytes read
// so far stay in bytes.
bool ReadAll(int fd, std::vector<uint8_t>& bytes) {
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t cRead = ::read(fd, buffer, sizeof buffer);
        if (cRead < 0 && errno == EINTR) continue;
        if (cRead < 0) return false;
        if (cRead == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + cRead);
    }
}

}  // namespace

FileBytes::~FileBytes() {
    if (pMapped_ != nullptr) ::munmap(pMapped_, bytes_.size());
}

std::unique_ptr<FileBytes> FileBytes::Open(const std::filesystem::path& file, std::string& error) {
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "is a folder";
        return nullptr;
    }
    auto bytes = std::make_unique<FileBytes>();
    if (S_ISREG(info.st_mode)) {
        // An empty regular file returns with no mapping and an empty bytes_, because mmap rejects
        // a length of zero.
        if (info.st_size == 0) return bytes;
        const auto stSize = static_cast<size_t>(info.st_size);
        void* pMapped = ::mmap(nullptr, stSize, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (pMapped == MAP_FAILED) {
            error = std::strerror(errno);
            return nullptr;
        }
        bytes->pMapped_ = pMapped;
        bytes->bytes_ = std::span(static_cast<const uint8_t*>(pMapped), stSize);
        return bytes;
    }
    if (!ReadAll(fd.Get(), bytes->read_)) {
        error = std::strerror(errno);
        return nullptr;
    }
    // bytes_ views read_ inside the same object, which is heap-owned and cannot be copied, so the
    // span stays valid for the object's lifetime.
    bytes->bytes_ = bytes->read_;
    return bytes;
}

}  // namespace recdump
