// Test fixtures around the process-wide pool.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kr/KrGranularity.h"

// Reserves the pool once for the whole test program (later calls keep it).
class PoolReserved : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KrGranularity::_AllocMem(64u << 20); }
};

// For cases that need a pool of their own (its size, addresses relative to its base): the body
// runs in a freshly started copy of the test program, where gtest's own reporting is silenced, so
// the body reports with FRESH_REQUIRE and the test checks the exit code and standard error.
class FreshProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

#define FRESH_REQUIRE(cond)                                                              \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "requirement failed: %s (line %d)\n", #cond, __LINE__); \
            std::_Exit(1);                                                               \
        }                                                                                \
    } while (0)

#define EXPECT_FRESH_PROCESS_OK(body) \
    EXPECT_EXIT({ body std::_Exit(0); }, ::testing::ExitedWithCode(0), "")
