// KrEventHandle: manual reset, release of every waiter, and the owner-process rule.
#include "kr/KrEventHandle.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "PoolReserved.h"

namespace {

using KrEventHandleTest = PoolReserved;

TEST_F(KrEventHandleTest, OneSetReleasesEveryWaiterUntilReset) {
    // Create(false) leaves the event unsignalled, so Wait(0) returns false at once.
    KrEventHandle event;
    event.Create(false);
    EXPECT_FALSE(event.Wait(0));

    std::vector<std::thread> waiters;
    // A vector<int> is used rather than vector<bool>: vector<bool> packs its elements into shared
    // bits, so threads writing neighbouring flags would race.
    std::vector<int> abReleased(3, 0);
    for (int& bReleased : abReleased) {
        waiters.emplace_back([&event, &bReleased] { bReleased = event.Wait(KR_INFINITE); });
    }
    event.Set();
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(abReleased, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(event.Wait(0));

    // After Reset, a timed wait fails again.
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST_F(KrEventHandleTest, OtherProcessGetsNoHandleAndDoesNotWait) {
    KrEventHandle event;
    event.Create(false);
    // The child has its own copy of the object. There GetLocalHandle is null and even an infinite
    // Wait returns false at once; the child reports success through exit code 0. _exit skips the
    // child's destructors and exit handlers.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(event.GetLocalHandle() == nullptr && !event.Wait(KR_INFINITE) ? 0 : 1);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    // The parent's handle is untouched by what the child did.
    EXPECT_NE(event.GetLocalHandle(), nullptr);

    // An event that was never created does not block; Wait returns false.
    KrEventHandle empty;
    EXPECT_FALSE(empty.Wait(KR_INFINITE));
}

}  // namespace
