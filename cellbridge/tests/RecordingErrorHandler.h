// Test doubles around the driver's classes: an error handler that keeps the internal errors and
// turns a fatal error into an exception, and the pool the classes allocate from.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CanErrorHandler.h"
#include "kr/KrGranularity.h"

class RecordingErrorHandler : public CanErrorHandler {
public:
    using CanErrorHandler::FatalError;
    [[noreturn]] void FatalError(int nError, const char* pszCall, const char*, int) override {
        throw std::runtime_error(std::string(pszCall) + " " + std::to_string(nError));
    }
    void InternalError(const char* pszMessage, const char*, int) override {
        messages.emplace_back(pszMessage);
    }

    std::vector<std::string> messages;
};

class PoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KrGranularity::_AllocMem(16u << 20); }
};
