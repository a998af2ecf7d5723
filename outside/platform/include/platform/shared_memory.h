// Named shared memory ("NEXA_MEM") whose existence follows its creator's life: the creator holds
// an exclusive flock on the segment, and a segment counts as existing only while that lock is
// held. A segment left by a crashed creator does not count and is taken over by the next creator.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class SharedMemory {
public:
    // Creates the segment /<name> ('/' in the name becomes '_', mode 0600) of stBytes, zero-filled,
    // and locks it. Null when another live creator holds it (errno EEXIST) or the system refuses.
    static std::unique_ptr<SharedMemory> Create(std::string_view svName, size_t stBytes);

    // True while a live creator holds the segment (in this process or another); false for a
    // missing segment, one left by a creator that died, and one this user may not open.
    static bool Exists(std::string_view svName);

    // Unmaps, unlinks the name and releases the lock.
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    void* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    SharedMemory(std::string name, int fd, void* data, size_t size);

    std::string name_;
    int fd_;
    void* data_;
    size_t size_;
};

}  // namespace plat
