// The state file: what it accepts, and that concurrent changers and readers never clash.
#include "wardex/ups_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace {

// Written in FormatUpsState's exact order and layout, so formatting the parsed state must
// reproduce it byte for byte.
const std::string kValid =
    "product=Test UPS\nshutdown_time=45\npowerfail_time=20\nstored_shutdown_time=30\n"
    "stored_powerfail_time=30\nshutdown_status=0\n";

TEST(UpsStateText, RoundTripsAndRejectsWhatItCannotTrust) {
    const auto state = wardex::ParseUpsState(kValid);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->product, "Test UPS");
    EXPECT_EQ(state->shutdownTime, 45);
    EXPECT_EQ(state->powerFailTime, 20);
    EXPECT_EQ(wardex::FormatUpsState(*state), kValid);

    // Replaces the first occurrence of from; each call relies on from being present in kValid.
    auto replaced = [](std::string from, std::string to) {
        std::string text = kValid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string invalid[] = {
        replaced("shutdown_status=0\n", ""),                  // missing key
        replaced("shutdown_time=45", "shutdown_time=65536"),  // out of range
        replaced("shutdown_time=45", "shutdown_time=-1"),
        replaced("shutdown_time=45", "shutdown_time=4x"),
        replaced("shutdown_time=45", "shutdown_time="),
        kValid + "shutdown_time=1\n",  // repeated
        kValid + "battery=full\n",     // unknown
        kValid + "no equals sign\n",
        replaced("Test UPS", std::string(52, 'p')),  // longer than the buffer
    };
    // Each text differs from kValid in one way, so a refusal pins down that one rule; the text is
    // printed when it is wrongly accepted.
    for (const std::string& text : invalid) {
        EXPECT_FALSE(wardex::ParseUpsState(text).has_value()) << text;
    }
}

class UpsStateFile : public TempDirTest {
protected:
    const std::filesystem::path path_ = dir_ / "ups.state";
};

TEST_F(UpsStateFile, ConcurrentChangesAreNeverLostAndReadersNeverSeeHalfAFile) {
    // Starting from 0, four writers with 25 increments each must end at exactly 100; any lost
    // update would leave less.
    ASSERT_TRUE(wardex::ResetUpsState(path_, wardex::UpsState{.shutdownTime = 0}));
    std::atomic<bool> writing{true};
    std::atomic<int> failedReads{0};
    std::thread reader([&] {
        // Loads continuously while the writers replace the file; a single failed load would mean a
        // half-written file was seen.
        while (writing) {
            if (!wardex::LoadUpsState(path_)) ++failedReads;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_TRUE(
                    wardex::UpdateUpsState(path_, [](wardex::UpsState& s) { ++s.shutdownTime; }));
            }
        });
    }
    for (auto& writer : writers) writer.join();
    writing = false;
    reader.join();

    EXPECT_EQ(wardex::LoadUpsState(path_)->shutdownTime, 100);
    EXPECT_EQ(failedReads, 0);
}

TEST_F(UpsStateFile, AChangeNeedsAValidStateAndLeavesABrokenOneAlone) {
    // With no file yet the load inside the lock fails, so false comes back.
    EXPECT_FALSE(wardex::UpdateUpsState(path_, [](wardex::UpsState&) {}));  // missing
    std::ofstream(path_) << "garbage\n";
    EXPECT_FALSE(wardex::UpdateUpsState(path_, [](wardex::UpsState& s) { s.shutdownStatus = 1; }));
    // The garbage line must still be there, showing that a failed change writes nothing.
    std::ifstream in(path_);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "garbage");
    // Refused for the embedded newline before any lock is taken.
    EXPECT_FALSE(wardex::ResetUpsState(path_, wardex::UpsState{.product = "two\nlines"}));
}

}  // namespace
