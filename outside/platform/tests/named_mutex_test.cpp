// Named mutexes: exclusion between objects and processes, release when the holder ends.
#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "TempDir.h"
#include "child_process.h"

namespace {

class NamedMutexTest : public testing::Test {
protected:
    // Each test points the runtime directory at a fresh temporary folder, so the lock files land
    // there and the tests do not share them.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    TempDir dir_;
};

TEST_F(NamedMutexTest, TwoObjectsExcludeEachOther) {
    plat::NamedMutex first("KR_test_DBF_MTX");
    plat::NamedMutex second("KR_test_DBF_MTX");
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "KR_test_DBF_MTX.lock"));

    EXPECT_TRUE(first.TryLock());
    // A second TryLock by the holder succeeds instead of blocking itself.
    EXPECT_TRUE(first.TryLock());  // the holder asks again
    EXPECT_FALSE(second.TryLock());
    EXPECT_EQ(errno, EWOULDBLOCK);
    // Waiting 30 ms while another object holds the lock ends with ETIMEDOUT.
    EXPECT_FALSE(second.Lock(30));
    EXPECT_EQ(errno, ETIMEDOUT);
    first.Unlock();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.Lock(30));
    EXPECT_TRUE(second.IsHeld());
}

TEST_F(NamedMutexTest, NameCharactersThatCannotStandInAFileName) {
    // The slash and the backslash each become an underscore in the lock file name.
    plat::NamedMutex mutex("a/b\\c");
    ASSERT_TRUE(mutex.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "a_b_c.lock"));
}

TEST_F(NamedMutexTest, ReleasedWhenHolderEnds) {
    plat::NamedMutex waiter("BusgateExists");
    plat_test::Child holder(-1, [](const auto& report) {
        plat::NamedMutex mutex("BusgateExists");
        report(mutex.TryLock() ? 1 : 0);
        pause();
    });
    ASSERT_EQ(holder.Next(), 1);
    EXPECT_FALSE(waiter.TryLock());
    // SIGKILL lets no code in the holder run, so the lock must be released by the process ending,
    // as the Lock below shows.
    kill(holder.Pid(), SIGKILL);
    holder.Wait();
    EXPECT_TRUE(waiter.Lock(5000));
}

TEST_F(NamedMutexTest, WaitEndsWhenHolderUnlocks) {
    plat::NamedMutex waiter("Handover");
    plat_test::Child holder(-1, [](const auto& report) {
        plat::NamedMutex mutex("Handover");
        report(mutex.TryLock() ? 1 : 0);
        usleep(100 * 1000);
        mutex.Unlock();
        // The holder stays alive after unlocking, so the waiter gets the lock from the Unlock and
        // not from the process ending.
        pause();
    });
    ASSERT_EQ(holder.Next(), 1);
    EXPECT_TRUE(waiter.Lock(plat::NamedMutex::kInfinite));
}

}  // namespace
