// The library as its callers use it: operations looked up by ordinal, over the state file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "TempDir.h"
#include "wardex/ups_state.h"
#include "wardex/wardex.h"

namespace {

// Casts the untyped Proc back to the pointer type listed beside the ordinal, as a caller of the
// library would.
template <class Pointer>
Pointer Lookup(uint32_t ordinal) {
    return reinterpret_cast<Pointer>(wardex::GetProcByOrdinal(ordinal));
}

class WardexOrdinals : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = dir_ / "ups.state";
        // Open reads WARDEX_STATE, so each test points it at its own temporary file; the last
        // argument overwrites any value already set.
        setenv(wardex::kStateVariable, path_.c_str(), 1);
    }
    // Unset afterwards so no later test opens this test's file.
    void TearDown() override { unsetenv(wardex::kStateVariable); }

    std::filesystem::path path_;
    // Looked up once per fixture; a member would be null if its ordinal had no operation.
    const wardex::OpenProc open_ = Lookup<wardex::OpenProc>(wardex::kOrdinalOpen);
    const wardex::InitialiseProc initialise_ =
        Lookup<wardex::InitialiseProc>(wardex::kOrdinalInitialise);
    const wardex::ReadWordProc readShutdownTime_ =
        Lookup<wardex::ReadWordProc>(wardex::kOrdinalReadShutdownTime);
    const wardex::SetWordProc setShutdownTime_ =
        Lookup<wardex::SetWordProc>(wardex::kOrdinalSetShutdownTime);
    const wardex::ReadWordProc readPowerFailTime_ =
        Lookup<wardex::ReadWordProc>(wardex::kOrdinalReadPowerFailTime);
    const wardex::SetWordProc setPowerFailTime_ =
        Lookup<wardex::SetWordProc>(wardex::kOrdinalSetPowerFailTime);
    const wardex::HandleProc store_ = Lookup<wardex::HandleProc>(wardex::kOrdinalStore);
    const wardex::ReadWordProc readStatus_ =
        Lookup<wardex::ReadWordProc>(wardex::kOrdinalReadShutdownStatus);
    const wardex::HandleProc close_ = Lookup<wardex::HandleProc>(wardex::kOrdinalClose);
};

TEST_F(WardexOrdinals, SetsStoresAndReportsLikeTheUps) {
    // The other fields keep their defaults, so both stored times start at 30.
    ASSERT_TRUE(wardex::ResetUpsState(path_, wardex::UpsState{.product = "Bench UPS 1500"}));
    uint32_t handle = 0;
    ASSERT_EQ(open_(&handle), wardex::kOk);
    char product[wardex::kProductTextSize];
    ASSERT_EQ(initialise_(handle, product), wardex::kOk);
    EXPECT_STREQ(product, "Bench UPS 1500");

    // 4464 and 12 differ from every default, so the reads below can only show the values set here.
    EXPECT_EQ(setShutdownTime_(handle, 4464), wardex::kOk);
    EXPECT_EQ(setPowerFailTime_(handle, 12), wardex::kOk);
    uint16_t value = 0;
    EXPECT_EQ(readShutdownTime_(handle, &value), wardex::kOk);
    EXPECT_EQ(value, 4464);
    EXPECT_EQ(readPowerFailTime_(handle, &value), wardex::kOk);
    EXPECT_EQ(value, 12);
    // Setting moves only the current times; the stored ones change with Store.
    EXPECT_EQ(wardex::LoadUpsState(path_)->storedShutdownTime, 30);  // not stored yet
    EXPECT_EQ(store_(handle), wardex::kOk);
    EXPECT_EQ(wardex::LoadUpsState(path_)->storedShutdownTime, 4464);
    EXPECT_EQ(wardex::LoadUpsState(path_)->storedPowerFailTime, 12);

    EXPECT_EQ(readStatus_(handle, &value), wardex::kOk);
    EXPECT_EQ(value, 0);
    // Written straight into the state file, the way a separate tool would, while the handle stays
    // open.
    ASSERT_TRUE(wardex::UpdateUpsState(path_, [](wardex::UpsState& s) { s.shutdownStatus = 1; }));
    EXPECT_EQ(readStatus_(handle, &value), wardex::kOk);  // changes from outside are seen
    EXPECT_EQ(value, 1);

    EXPECT_EQ(close_(handle), wardex::kOk);
    // After Close the handle is unknown, so operations report kBadHandle rather than kNoUps.
    EXPECT_EQ(readStatus_(handle, &value), wardex::kBadHandle);
    EXPECT_EQ(close_(handle), wardex::kBadHandle);
    // 1 is no listed ordinal, so the lookup gives null.
    EXPECT_EQ(wardex::GetProcByOrdinal(1), nullptr);
}

TEST_F(WardexOrdinals, WithoutAUpsEveryOperationFails) {
    uint32_t handle = 0;
    // Open only needs the variable set; each operation that loads the state then reports kNoUps.
    ASSERT_EQ(open_(&handle), wardex::kOk);  // the state file does not exist yet
    char product[wardex::kProductTextSize] = "untouched";
    uint16_t value = 0;
    EXPECT_EQ(initialise_(handle, product), wardex::kNoUps);
    EXPECT_EQ(readStatus_(handle, &value), wardex::kNoUps);
    EXPECT_EQ(setShutdownTime_(handle, 10), wardex::kNoUps);
    EXPECT_EQ(store_(handle), wardex::kNoUps);
    // The failed set and store must not create the file.
    EXPECT_FALSE(std::filesystem::exists(path_));

    unsetenv(wardex::kStateVariable);
    // Without the variable Open fails and resets handle to 0, although it held a valid handle
    // before.
    EXPECT_EQ(open_(&handle), wardex::kNoUps);
    EXPECT_EQ(handle, 0u);
}

}  // namespace
