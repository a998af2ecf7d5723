// A private QUADSIM_DIR for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "quadlib/controller_state.h"

class QuadDir : public TempDirTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns before the variable points at a folder.
        ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
        ::setenv(quad::kDirVariable, dir_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv(quad::kDirVariable); }

    std::filesystem::path Controller(uint32_t ulPccNo) const {
        return quad::ControllerStatePath(dir_, ulPccNo);
    }
};
