// One open access point: a station on its bus with its own thread, which answers the frames of
// other stations as they come (whether or not the caller polls) and turns send-data requests
// whose answer does not come in time into confirmations with link status "na".
//
// State, guarded by mutex_: the activated SAPs, the armed receive resources per SAP, the
// send-data requests waiting for their answer, and the blocks waiting for the caller
// (confirmations and indications, in the order they were made).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "access_config.h"
#include "bus_frame.h"
#include "request_block.h"
#include "station_socket.h"
#include "unique_fd.h"

namespace linkcore {

// How long a send-data request with acknowledge waits for the addressed station's answer.
constexpr std::chrono::milliseconds kAnswerTimeout{50};

class AccessPoint {
public:
    // Joins the bus as the target's station. Nothing with the SCP error number in nError.
    static std::unique_ptr<AccessPoint> Open(const AccessTarget& target, int& nError);
    AccessPoint(uint8_t address, std::unique_ptr<StationSocket> socket, UniqueFd wake);
    ~AccessPoint();
    AccessPoint(const AccessPoint&) = delete;
    AccessPoint& operator=(const AccessPoint&) = delete;

    // Leaves the bus: the thread ends, the socket file goes, waiting receivers return. Later
    // calls fail with SCP_ERR_NOT_OPEN.
    void Close();

    // Takes one request; SCP_OK or the error number.
    int Send(const RequestBlock& request);

    // The next waiting block, waiting up to timeout for one. SCP_OK when one came,
    // SCP_ERR_NO_MESSAGE when none, SCP_ERR_NOT_OPEN after Close.
    int Receive(std::chrono::milliseconds timeout, RequestBlock& block);

    uint32_t DroppedCount() const { return dropped_.load(); }

private:
    struct PendingAnswer {
        uint32_t ulRequestId;
        uint8_t station;
        std::chrono::steady_clock::time_point deadline;
        RequestBlock request;
    };

    void SendData(const RequestBlock& request);
    void SendWithAcknowledge(const RequestBlock& request, std::span<const uint8_t> telegram);
    void SendWithoutAcknowledge(const RequestBlock& request, std::span<const uint8_t> telegram);

    void Run(const std::stop_token& stop);
    int NextDeadlineMs();
    void ReceiveFrames();
    void HandleDatagram(std::span<const uint8_t> datagram, const std::string& senderPath);
    void AnswerRequest(const BusFrame& frame);
    void TakeIndication(const BusFrame& frame, uint16_t usService);
    void TakeAnswer(const BusFrame& frame);
    void ExpireAnswers();

    // Callers hold mutex_; the link status the sender is answered with.
    uint16_t StoreIndication(const BusFrame& frame, uint16_t usService);
    void DeliverLocked(const RequestBlock& block);
    void Deliver(const RequestBlock& block);
    void Wake();

    const uint8_t address_;
    std::unique_ptr<StationSocket> socket_;
    UniqueFd wake_;
    std::atomic<uint32_t> dropped_{0};

    std::mutex mutex_;
    std::condition_variable arrived_;
    bool closed_ = false;
    std::bitset<256> activeSaps_;
    std::array<uint32_t, 256> armed_{};
    std::vector<PendingAnswer> pending_;
    uint32_t ulNextRequestId_ = 1;
    std::deque<RequestBlock> waiting_;

    std::once_flag closing_;
    std::jthread thread_;
};

}  // namespace linkcore
