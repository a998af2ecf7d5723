// Locked, all-or-nothing replacement of a small state file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quad {

// Holds an exclusive flock on "<file>.lock" for its lifetime.
class StateLock {
public:
    explicit StateLock(const std::filesystem::path& statePath);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes a complete new file beside the old one and renames it over it; the caller holds the
// StateLock. False (and the old file untouched) when any step fails. No fsync: the rename keeps
// readers from seeing half a file, and a simulator's state need not outlive a power failure.
bool ReplaceWholeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace quad
