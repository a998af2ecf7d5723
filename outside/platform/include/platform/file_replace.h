// Reading a whole file and replacing one so that a crash leaves either the old or the new text,
// and the lock that keeps two processes' read-change-replace of one file apart.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The file's bytes; "" for a file that does not exist; nothing (errno set) when it exists but
// cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes the bytes to a new file beside the target (the target of a symbolic link), flushes it
// to disk and renames it over the target. The target's permission bits are kept; a new file gets
// 0666 less the umask. False (errno set) when any step fails; the target is then unchanged.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& file, std::string_view svBytes);

// Holds an exclusive lock on "<file>.lock" for its lifetime. The lock lives in a file of its own
// because ReplaceFile puts a new inode in the file's place, so a lock on the file itself would be
// lost to the next writer.
class FileReplaceLock {
public:
    explicit FileReplaceLock(const std::filesystem::path& file);
    ~FileReplaceLock();
    FileReplaceLock(const FileReplaceLock&) = delete;
    FileReplaceLock& operator=(const FileReplaceLock&) = delete;

    // False (errno set) when the lock file could not be opened or locked.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace plat
