// The memory pool exists before any fixture builds its lists, as it does first thing in main.
#include <gtest/gtest.h>

#include "kr/KrGranularity.h"

namespace {

class PoolEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KrGranularity::_AllocMem(16 * 1024 * 1024); }
};

[[maybe_unused]] ::testing::Environment* const g_pPool =
    ::testing::AddGlobalTestEnvironment(new PoolEnvironment);

}  // namespace
