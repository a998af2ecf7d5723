// Named mutexes shared by processes: an flock on "<name>.lock" in the runtime directory. The lock
// vanishes with its holder, as a Windows mutex does. Each object opens its own descriptor, so two
// objects of one process exclude each other like two processes. The lock file (mode 0600: the
// mutex belongs to the user) stays after use; removing it could let two holders lock different
// files. Unlike a Windows mutex it does not count recursive takes: one Unlock releases it.
// One object is used by one thread at a time.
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

    // Takes the mutex without waiting; false when another holder has it (errno EWOULDBLOCK).
    bool TryLock();
    // Waits up to ulTimeoutMs (kInfinite, or the 32-bit Windows INFINITE 0xFFFFFFFF and above,
    // waits without limit); false on time-out (errno ETIMEDOUT) or failure. True at once when
    // this object holds the mutex already.
    bool Lock(unsigned long ulTimeoutMs);
    void Unlock();
    bool IsHeld() const { return held_; }

    static constexpr unsigned long kInfinite = ~0UL;
    static constexpr unsigned long kInfinite32 = 0xFFFFFFFFUL;

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace plat
