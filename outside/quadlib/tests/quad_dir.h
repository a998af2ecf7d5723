// A private QUADSIM_DIR for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "quadlib/controller_state.h"

class QuadDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quadlib_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ::setenv(quad::kDirVariable, dir_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(quad::kDirVariable);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path Controller(uint32_t ulPccNo) const {
        return quad::ControllerStatePath(dir_, ulPccNo);
    }

    std::filesystem::path dir_;
};
