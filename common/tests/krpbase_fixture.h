// Fixture of the database context tests: the pool, a folder of the test's own for tables, and
// the lines that the error output gained.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PoolReserved.h"
#include "TempDir.h"
#include "kr/KrDebugOutput.h"

class KrpBaseTest : public PoolReserved {
protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.empty()) << "no temporary folder";
        _strErrorsBefore = KrDebugOutput::Global().GetErrorText();
    }

    // The folder as a directory text, with its trailing separator.
    std::string Dir() const { return _dir.string() + "/"; }

    // What the error output kept since the last call (or since SetUp); the kept text stays far
    // below its limit in these tests, so it only grows.
    std::string NewErrorText() {
        const std::string strNow = KrDebugOutput::Global().GetErrorText();
        EXPECT_EQ(strNow.compare(0, _strErrorsBefore.size(), _strErrorsBefore), 0);
        std::string strNew = strNow.substr(std::min(strNow.size(), _strErrorsBefore.size()));
        _strErrorsBefore = strNow;
        return strNew;
    }

    TempDir _tempDir{"krpbase_"};
    const std::filesystem::path _dir = _tempDir.Path();

private:
    std::string _strErrorsBefore;
};
