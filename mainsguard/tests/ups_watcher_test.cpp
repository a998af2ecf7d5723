// Waiting for the shutdown and unloading the server, with the waits in the test's hands.
#include "ups_watcher.h"

#include <vector>

#include "test_support.h"

namespace {

const std::string kUnloading =
    "NEXA is currently loaded, shutdown is in progress\n\n"
    "Trying to unload the NEXA .........\n\n"
    "This will take about 1 Minute\n\n";

class UpsWatcherTest : public WatcherTest {
protected:
    // The library is bound in this process, so the state file variable is set here rather than per
    // run. TearDown clears it before the base class removes the directory.
    void SetUp() override {
        WatcherTest::SetUp();
        setenv(wardex::kStateVariable, statePath_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv(wardex::kStateVariable);
        WatcherTest::TearDown();
    }

    // Runs the watcher without arguments; onSleep sees every wait it asks for.
    int Watch(const std::function<void(uint32_t)>& onSleep) {
        // Bind's result is dereferenced directly, so the library under test must provide all nine
        // ordinals. Every wait the watcher asks for is recorded in sleeps_ and handed to onSleep
        // instead of sleeping. This lets a test control time and change the UPS or the server
        // between polls. Empty arguments make the watcher use its default times.
        UpsWatcher watcher(
            *WardexBinding::Bind(), console_.get(),
            [&](uint32_t ms) {
                sleeps_.push_back(ms);
                onSleep(ms);
            },
            dir_);
        return watcher.Run({});
    }

    // Each unload check gives the real script a little real time to act.
    static void PauseForUnloadChecks(uint32_t ms, int realMs) {
        if (ms == UpsWatcher::kUnloadCheckMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
        }
    }

    MemStream console_;
    std::vector<uint32_t> sleeps_;
};

TEST_F(UpsWatcherTest, ServerGoingAwayWhileWaitingEndsWithZero) {
    SetUps({.product = "Test UPS"});
    ASSERT_NO_FATAL_FAILURE(StartStandIn());

    const int exitCode = Watch([&](uint32_t) { server_->Stop(); });

    EXPECT_EQ(exitCode, UpsWatcher::kExitUnloaded);
    EXPECT_TRUE(
        console_.Text().ends_with("Wardex initialized\n\n"
                                  "WDX_STATUS : 0\tSHUTDOWN_STATUS : 0\n"
                                  "The NEXA is currently NOT loaded.\n"
                                  "Mainsguard will exit now.\n"))
        << console_.Text();
    EXPECT_EQ(sleeps_, std::vector<uint32_t>{UpsWatcher::kStatusPollMs});
}

TEST_F(UpsWatcherTest, ShutdownDuringTheWaitRunsTheScriptAndReportsTheServerGone) {
    SetUps({.product = "Test UPS"});
    CopyScript(std::filesystem::path(TEST_SHUTDOWN_SCRIPT));
    ASSERT_NO_FATAL_FAILURE(StartStandIn());

    const int exitCode = Watch([&](uint32_t ms) {
        // Raising the shutdown status during the status poll makes the following read see a
        // shutdown; each unload check then gets 50 ms of real time.
        if (ms == UpsWatcher::kStatusPollMs) {
            ASSERT_TRUE(wardex::UpdateUpsState(statePath_, [](auto& s) { s.shutdownStatus = 1; }));
        }
        PauseForUnloadChecks(ms, 50);
    });

    EXPECT_EQ(exitCode, UpsWatcher::kExitUnloaded);
    EXPECT_TRUE(console_.Text().ends_with("WDX_STATUS : 0\tSHUTDOWN_STATUS : 0\n" + kUnloading +
                                          "The NEXA has successfully been shut down !\n"
                                          "\tYou can shutdown your workstation now.\n"))
        << console_.Text();
    EXPECT_FALSE(server_->Holding());
    EXPECT_LT(sleeps_.size(), 1u + UpsWatcher::kUnloadChecks);  // done once the server went
}

// A script that fails leaves nothing to wait for; one that succeeds may still be ending the
// server, which then gets its minute (below).
TEST_F(UpsWatcherTest, ScriptEndingWithAFailureStatusIsAFailureAtOnce) {
    SetUps({.product = "Test UPS", .shutdownStatus = 1});
    WriteScript("#!/bin/sh\nexit 3\n");
    ASSERT_NO_FATAL_FAILURE(StartStandIn());

    // With 100 ms per check, staying under 30 recorded waits shows that the failing exit status
    // ended the unload rather than the full minute of checks.
    const int exitCode = Watch([](uint32_t ms) { PauseForUnloadChecks(ms, 100); });

    EXPECT_EQ(exitCode, UpsWatcher::kExitError);
    EXPECT_TRUE(console_.Text().ends_with("Wardex initialized\n\n" + kUnloading +
                                          "Failed unloading the NEXA !!!\n\n\n"))
        << console_.Text();
    EXPECT_LT(sleeps_.size(), static_cast<size_t>(UpsWatcher::kUnloadChecks) / 2);
    EXPECT_TRUE(server_->Holding());
}

TEST_F(UpsWatcherTest, ServerStillThereAMinuteAfterTheScriptIsAFailure) {
    SetUps({.product = "Test UPS", .shutdownStatus = 1});
    WriteScript("#!/bin/sh\nexit 0\n");
    ASSERT_NO_FATAL_FAILURE(StartStandIn());

    const int exitCode = Watch([](uint32_t ms) { PauseForUnloadChecks(ms, 5); });

    EXPECT_EQ(exitCode, UpsWatcher::kExitError);
    EXPECT_TRUE(console_.Text().ends_with("Wardex initialized\n\n" + kUnloading +
                                          "Failed unloading the NEXA !!!\n\n\n"))
        << console_.Text();
    EXPECT_EQ(sleeps_,
              std::vector<uint32_t>(UpsWatcher::kUnloadChecks, UpsWatcher::kUnloadCheckMs));
    EXPECT_TRUE(server_->Holding());
}

}  // namespace
