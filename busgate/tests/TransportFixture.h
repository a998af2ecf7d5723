// A driver with one or two buses whose transmit rings and receive ring are real, without CPs and
// without a server: what the transport queues stays in the rings for the test to read.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "BusgateGlobals.h"
#include "FdlTransport.h"
#include "TempDir.h"
#include "transport/TransportRings.h"

constexpr uint8_t kOwnAddress = 2;
constexpr int32_t kStationTimeoutMs = 3000;

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        // Server calls go to a folder where no server runs; they fail, as they may here.
        ::setenv("NEXA_DIR", dir_.c_str(), 1);
        g_config = BusgateConfig{};
        g_config.OwnAddress = kOwnAddress;
        g_config.AckDelay = 19;
        g_config.PartnerCount = 1;
        g_config.PlcCount = 3;
        g_config.SapsPerPlc = 1;
        const uint8_t aucStations[] = {kOwnAddress, 5, 6, 7};  // the partner, then the PLCs
        std::copy(std::begin(aucStations), std::end(aucStations), g_config.StationList);
        for (uint8_t uc = 1; uc < 8; ++uc) g_config.StationAddress[uc] = uc + 4;  // index i: i+4
        g_lStationTimeoutMs = kStationTimeoutMs;
        for (int nBus = 0; nBus < kBusCount; ++nBus) {
            g_aBus[nBus].nReceive = 2 * nBus;
            g_aBus[nBus].nSend = 2 * nBus + 1;
            ASSERT_TRUE(CreateTransmitRing(nBus, 8192));
        }
        ASSERT_TRUE(CreateReceiveRing(8192));
        ClearAckSlots();
        ClearSequenceCounters();
        InitStationMonitoring();
        PrepareAliveTelegram();
    }

    void TearDown() override {
        FreeRings();
        for (auto& bus : g_aBus) bus.nReceive = bus.nSend = -1;
    }

    // Every telegram waiting in bus nBus's transmit ring, taken out in order.
    static std::vector<std::vector<uint8_t>> Drain(int nBus) {
        std::vector<std::vector<uint8_t>> telegrams;
        const auto pRing = TransmitRing(nBus);
        while (!pRing->Empty()) {
            const uint16_t usLength = pRing->PeekWord(0);
            std::vector<uint8_t> telegram(usLength);
            pRing->PeekBytes(kTransmitHeaderWords, telegram.data(), usLength);
            pRing->Advance(TelegramRing::ElementWords(kTransmitHeaderWords, usLength));
            telegrams.push_back(std::move(telegram));
        }
        return telegrams;
    }

    TempDir tempDir_{"busgate_transport_"};
    const std::filesystem::path dir_ = tempDir_.Path();
};
