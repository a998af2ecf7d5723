// Named mutexes shared by processes: an flock on "<name>.lock" in the runtime directory. The lock
// vanishes with its holder, as a Windows mutex does. Each object opens its own descriptor, so two
// objects of one process exclude each other like two processes.
#pragma once

#include <string>
#include <string_view>

namespace plat {

class NamedMutex {
public:
    // Opens (creating when needed) the lock file for the name; characters that cannot stand in a
    // file name ('/', '\\') are replaced by '_'. IsOpen() tells whether that worked.
    explicit NamedMutex(std::string_view svName);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Takes the mutex without waiting; false when another holder has it.
    bool TryLock();
    // Waits up to ulTimeoutMs (kInfinite waits without limit); false on time-out or failure.
    bool Lock(unsigned long ulTimeoutMs);
    void Unlock();
    bool IsHeld() const { return held_; }

    static constexpr unsigned long kInfinite = ~0UL;

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace plat
