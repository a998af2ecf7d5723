// Named shared memory whose existence follows its creator's life, across processes.
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "child_process.h"

namespace {

class SharedMemoryTest : public testing::Test {
protected:
    // Removes the segment by its raw name even when a test fails midway, so no segment outlives
    // the run.
    void TearDown() override { shm_unlink(("/" + name_).c_str()); }

    // Checks the POSIX name directly, apart from SharedMemory::Exists, which also depends on the
    // creator being alive.
    bool NameExists() const {
        const int fd = shm_open(("/" + name_).c_str(), O_RDONLY, 0);
        if (fd < 0) return false;
        close(fd);
        return true;
    }

    // The process id keeps the names of concurrent test runs apart.
    const std::string name_ = "plat_test_mem_" + std::to_string(getpid());
};

TEST_F(SharedMemoryTest, CreatorInThisProcess) {
    EXPECT_FALSE(plat::SharedMemory::Exists(name_));
    {
        auto memory = plat::SharedMemory::Create(name_, 4096);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->Size(), 4096u);
        static_cast<char*>(memory->Data())[4095] = 'x';
        EXPECT_TRUE(plat::SharedMemory::Exists(name_));
        // A second creator is refused with EEXIST while the first lives.
        EXPECT_EQ(plat::SharedMemory::Create(name_, 4096), nullptr);
        EXPECT_EQ(errno, EEXIST);
    }
    // Destroying the creator removes the name as well; a zero size is refused.
    EXPECT_FALSE(plat::SharedMemory::Exists(name_));
    EXPECT_FALSE(NameExists());
    EXPECT_EQ(plat::SharedMemory::Create(name_, 0), nullptr);
}

TEST_F(SharedMemoryTest, LivesWithItsCreatorInAnotherProcess) {
    const std::string name = name_;
    // The child creates the segment, fills it with 0xAB, reports 1 or 0, then pauses until killed.
    plat_test::Child creator(-1, [&name](const auto& report) {
        auto memory = plat::SharedMemory::Create(name, 65536);
        if (memory) std::memset(memory->Data(), 0xAB, memory->Size());
        report(memory ? 1 : 0);
        pause();
    });
    ASSERT_EQ(creator.Next(), 1);
    EXPECT_TRUE(plat::SharedMemory::Exists(name_));
    EXPECT_EQ(plat::SharedMemory::Create(name_, 65536), nullptr);

    kill(creator.Pid(), SIGKILL);
    creator.Wait();
    EXPECT_TRUE(NameExists());                        // the crashed creator left the segment
    EXPECT_FALSE(plat::SharedMemory::Exists(name_));  // but it no longer counts

    auto memory = plat::SharedMemory::Create(name_, 65536);  // takes the stale one over
    ASSERT_NE(memory, nullptr);
    const auto* pb = static_cast<const unsigned char*>(memory->Data());
    // The new segment starts zeroed, not with the dead creator's 0xAB.
    EXPECT_EQ(pb[0], 0);
    EXPECT_EQ(pb[65535], 0);
    EXPECT_TRUE(plat::SharedMemory::Exists(name_));
}

}  // namespace
