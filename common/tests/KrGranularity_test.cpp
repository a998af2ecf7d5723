/*
 * Tests KrGranularity's fixed-size block pools. After _AllocMem reserves a region, blocks are
 * carved from it in order, and freed blocks go onto a list to be handed out again. Misuse is
 * raised as a KrError whose text starts with the program name. Most tests run in a fresh process,
 * because the pools and _poinf are process-wide state that _AllocMem sets up. The last test uses
 * the test process's pools under the PoolReserved fixture. Other checks cover the memory-state
 * reports and the watcher table limit.
 */
#include "kr/KrGranularity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PoolReserved.h"
#include "TempDir.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularityMemoryWatcher.h"
#include "kr/KrGranularityState.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"

namespace {

namespace fs = std::filesystem;

// One mebibyte, used for the size of the reserve.
constexpr size_t kMiB = 1024 * 1024;

// The text of the error that the call raises, "" when it raises none.
template <typename Call>
std::string RaisedText(Call call) {
    try {
        call();
    } catch (const KrError& error) {
        return std::string(error);
    }
    return "";
}

using KrGranularityFreshTest = FreshProcess;

// The base is 64 KiB aligned, and the first block sits 64 KiB above it. _aogran[1] holds 8-byte
// blocks, so a 5-byte request still takes 8 bytes and the next block follows 8 bytes later. After
// these allocations, commit has reached base + 72 KiB. A freed block is handed out again first,
// with its 8 bytes reading zero even though they were set to 0xFF before Free. Indices 0 and 16
// lie outside the usable pools, and Alloc on them returns null.
TEST_F(KrGranularityFreshTest, BlocksAreCarvedFromBasePlus64KiBAndReused) {
    EXPECT_FRESH_PROCESS_OK({
        KrGranularity::_AllocMem(64 * kMiB);
        char* pchBase = KrGranularity::_GetBase();
        FRESH_REQUIRE(reinterpret_cast<uintptr_t>(pchBase) % (64 * 1024) == 0);
        KrGranularity& gran8 = KrGranularity::_aogran[1];
        char* pch1 = static_cast<char*>(gran8.Alloc(5, nullptr));
        char* pch2 = static_cast<char*>(gran8.Alloc(8, nullptr));
        FRESH_REQUIRE(pch1 == pchBase + 64 * 1024);
        FRESH_REQUIRE(pch2 == pchBase + 64 * 1024 + 8);
        FRESH_REQUIRE(KrGranularity::_poinf->_pchNextCommit == pchBase + 72 * 1024);

        memset(pch1, 0xFF, 8);
        gran8.Free(pch1, nullptr);
        char* pchAgain = static_cast<char*>(gran8.Alloc(1, nullptr));
        FRESH_REQUIRE(pchAgain == pch1);
        FRESH_REQUIRE(memcmp(pchAgain, "\0\0\0\0\0\0\0\0", 8) == 0);

        // Every pool's blocks keep the alignment that releasing checks.
        for (int i = 1; i <= 15; ++i) {
            KrGranularity& gran = KrGranularity::_aogran[i];
            // Each pool from 1 to 15 is asked for one block of its full size.
            void* pv = gran.Alloc(gran.GetSize(), nullptr);
            // Alignment equals the block size, capped at 8192. For example, a 16-byte pool's
            // blocks are 16-aligned, and a 16384-byte pool's blocks are 8192-aligned.
            FRESH_REQUIRE(
                reinterpret_cast<uintptr_t>(pv) % std::min<size_t>(gran.GetSize(), 8192) == 0);
            gran.Free(pv, nullptr);
        }
        FRESH_REQUIRE(KrGranularity::_aogran[0].Alloc(1, nullptr) == nullptr);
        FRESH_REQUIRE(KrGranularity::_aogran[16].Alloc(1, nullptr) == nullptr);
    });
}

// Four kinds of misuse are raised. An address 4 bytes into an 8-byte block does not match the
// block size. 17 bytes (0x11) cannot come from the 16-byte (0x10) pool. Null and stack addresses
// lie outside the committed range. Finally, a freed block's first word acts as the next-free
// pointer, so pointing it at a stack variable is caught by the next Alloc.
TEST_F(KrGranularityFreshTest, MisuseIsRaisedWithTheProgramName) {
    EXPECT_FRESH_PROCESS_OK({
        KrGranularity::_AllocMem(64 * kMiB);
        char* pchBlocks = KrGranularity::_GetBase() + 64 * 1024;
        KrGranularity& gran8 = KrGranularity::_aogran[1];
        gran8.Alloc(8, nullptr);
        int nLocal = 0;
        FRESH_REQUIRE(
            RaisedText([&] { gran8.Free(pchBlocks + 4, nullptr); }) ==
            "common_tests: KrGranularity::Free(): pointer does not match granularity size");
        FRESH_REQUIRE(RaisedText([&] { KrGranularity::_aogran[2].Alloc(17, nullptr); }) ==
                      "common_tests: KrGranularity::Alloc(): Illegal attempt to\tallocate 0x11 "
                      "bytes from Granularity with 0x10 bytes");
        FRESH_REQUIRE(RaisedText([&] { gran8.Free(nullptr, nullptr); }) ==
                      "common_tests: KrGranularity::Free(): pointer not in committed range");
        FRESH_REQUIRE(RaisedText([&] { gran8.Free(&nLocal, nullptr); }) ==
                      "common_tests: KrGranularity::Free(): pointer not in committed range");
        // A damaged free list is found before the block is handed out.
        void* pvNext = gran8.Alloc(8, nullptr);
        gran8.Free(pvNext, nullptr);
        *static_cast<void**>(pvNext) = &nLocal;
        FRESH_REQUIRE(RaisedText([&] { gran8.Alloc(8, nullptr); }) ==
                      "common_tests: KrGranularity::Alloc(): after: next free pointer not in "
                      "committed range");
    });
}

// Before _AllocMem the base is null. Constructing a KrString with text needs a pool block, so it
// raises. The text starts with ": " and has no program name before it.
TEST_F(KrGranularityFreshTest, PoolUsedBeforeCreationHasNoNamePrefix) {
    EXPECT_FRESH_PROCESS_OK({
        FRESH_REQUIRE(KrGranularity::_GetBase() == nullptr);
        FRESH_REQUIRE(RaisedText([] { const KrString str("text"); }) ==
                      ": KrGranularity::MemPrepare(): Memory not initialized");
    });
}

// Of a 128 KiB reserve, blocks start 64 KiB in, which leaves 64 KiB: 65536 / 8 = 8192 blocks of 8
// bytes before the pool runs out. A further Alloc on the exhausted 8-byte pool raises the same
// error again.
TEST_F(KrGranularityFreshTest, ReserveOf128KiBRunsOutAfter64KiBOfBlocks) {
    EXPECT_FRESH_PROCESS_OK({
        KrGranularity::_AllocMem(128 * 1024);
        KrGranularity& gran8 = KrGranularity::_aogran[1];
        int cBlocks = 0;
        const std::string strError = RaisedText([&] {
            // The loop ends only through the KrError that RaisedText catches.
            for (;;) {
                gran8.Alloc(8, nullptr);
                ++cBlocks;
            }
        });
        FRESH_REQUIRE(strError == "common_tests: KrGranularity::MemPrepare(): Out of Memory");
        FRESH_REQUIRE(cBlocks == 64 * 1024 / 8);
        // The pools that still hold free blocks go on serving.
        FRESH_REQUIRE(RaisedText([&] { gran8.Alloc(8, nullptr); }) == strError);
    });
}

// A watcher tags three 0x20-byte requests, which come from the 64-byte pool _aogran[4], and all
// three are freed again. The debug log must show the positive and the negative side: 192 bytes (3
// × 64) and 3 objects, then -192 and -3. The pool also shows "0 static", but the watcher does not.
// Unused pools such as 0x80 are left out. The stdout report has only the positive lines.
TEST_F(KrGranularityFreshTest, MemoryStateReports) {
    EXPECT_FRESH_PROCESS_OK({
        KrGranularity::_AllocMem(64 * kMiB);
        // In a scope of its own: the fresh process ends without unwinding.
        {
            const TempDir tempDir("krreport_");
            const fs::path& dir = tempDir.Path();
            FRESH_REQUIRE(!dir.empty());
            setenv("KRLOGFILEDIR", dir.c_str(), 1);
            setenv("NEXA_DEBUG_FILE", "1000000", 1);
            FRESH_REQUIRE(OpenDebugEx("report.err", "NEXA_DEBUG_FILE"));

            KrGranularityMemoryWatcher watcher("TestType", "TestDescr", 0x20);
            KrGranularity& gran64 = KrGranularity::_aogran[4];
            void* apv[3];
            for (void*& pv : apv) pv = gran64.Alloc(0x20, &watcher);
            for (void* pv : apv) gran64.Free(pv, &watcher);
            const auto pState = std::make_unique<KrGranularityState>();
            pState->Take();
            pState->ReportToDebugOutput();

            std::ifstream file(dir / "report.err");
            std::stringstream ss;
            ss << file.rdbuf();
            const std::string strLog = ss.str();
            for (const char* pszLine :
                 {": Memory State:\n", ": Total memory : 192 bytes\n",
                  ": Total memory : -192 bytes\n", ": Total memory : 0 static bytes\n",
                  ": Granularity 0x40 : 3 objects\n", ": Granularity 0x40 : -3 objects\n",
                  ": Granularity 0x40 : 0 static objects\n",
                  ": TestType : TestDescr (size=0x20): 3 objects\n",
                  ": TestType : TestDescr (size=0x20): -3 objects\n"}) {
                // A missing line is named on stderr, and _Exit(1) ends the fresh process as failed
                // without unwinding.
                if (strLog.find(pszLine) == std::string::npos) {
                    fprintf(stderr, "missing line %s", pszLine);
                    std::_Exit(1);
                }
            }
            FRESH_REQUIRE(strLog.find("TestDescr (size=0x20): 0 static objects") ==
                          std::string::npos);
            FRESH_REQUIRE(strLog.find("Granularity 0x80") == std::string::npos);

            testing::internal::CaptureStdout();
            pState->ReportToStdout();
            FRESH_REQUIRE(
                testing::internal::GetCapturedStdout() ==
                "\nMemory State:\nTotal memory : 192 bytes\nGranularity 0x40 : 3 objects\n"
                "TestType : TestDescr (size=0x20): 3 objects\n");
        }
    });
}

TEST_F(KrGranularityFreshTest, WatcherBeyondTheTableIsReported) {
    // Once the watcher table is full, the failed condition is reported on stderr together with the
    // watcher's description and type. The process still runs on to exit code 0. _Exit(0) skips the
    // watchers' destructors.
    EXPECT_EXIT(
        {
            KrGranularity::_AllocMem(64 * kMiB);
            std::vector<std::unique_ptr<KrGranularityMemoryWatcher>> vecWatchers;
            for (int i = 0; i < KRGRAN_NUM_WATCHERS; ++i)
                vecWatchers.push_back(
                    std::make_unique<KrGranularityMemoryWatcher>("LastType", "LastDescr", 8));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "statement: KrGranularity::_poinf->_cWatchers < KRGRAN_NUM_WATCHERS\nLastDescr: LastType");
}

using KrGranularitySharedTest = PoolReserved;

TEST_F(KrGranularitySharedTest, ConcurrentUseKeepsListsAndCountersConsistent) {
    // Two threads each run 200 rounds of 50 allocations followed by 50 frees on the same 32-byte
    // pool.
    KrGranularity& gran32 = *KrGranularity::ForSize(32);
    // The alloc count goes up on Alloc and the free count goes down on Free (see KrString_test),
    // so their sum is the number of blocks in use.
    const int64_t i64InUse = gran32.GetAllocCount() + gran32.GetFreeCount();
    auto work = [&gran32] {
        std::vector<void*> vecBlocks;
        for (int nRound = 0; nRound < 200; ++nRound) {
            for (int i = 0; i < 50; ++i) vecBlocks.push_back(gran32.Alloc(32, nullptr));
            for (void* pv : vecBlocks) gran32.Free(pv, nullptr);
            vecBlocks.clear();
        }
    };
    std::thread threadA(work);
    std::thread threadB(work);
    threadA.join();
    threadB.join();
    // Every block is freed again, so the sum must equal its starting value; a lost update in
    // either counter would show as a difference.
    EXPECT_EQ(gran32.GetAllocCount() + gran32.GetFreeCount(), i64InUse);
}

}  // namespace
