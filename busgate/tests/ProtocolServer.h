// A private nexad for the protocol's tests, with the test process attached as driver "BUSGATE"
// for station 1 (objects 100 to 103).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "PrivateNexad.h"
#include "TempDir.h"
#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"

class ProtocolServer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static nexa::op::ObjectRow Object(uint16_t usObjNo);
    static nexa::op::ObjectDetail Detail(uint16_t usObjNo);

    std::optional<TempDir> tempDir_;
    std::unique_ptr<PrivateNexad> server_;
};
