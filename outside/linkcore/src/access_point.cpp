/*
 * Runs one station on a bus. Open prepares the bus folder, binds the station socket and makes an
 * eventfd, and the constructor starts the thread that runs Run. Run polls the socket and the
 * eventfd, passes each datagram to HandleDatagram and expires SDA requests whose deadline has
 * passed. Caller threads use Send and Receive. Everything the caller will read goes through
 * DeliverLocked into waiting_, where Receive waits on arrived_. Wake writes the eventfd so that
 * poll wakes for a new pending answer or for Close.
 */
#include "access_point.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>

#include "bus_folder.h"
#include "linkcore/scp_errors.h"

namespace linkcore {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The folder's reason text is dropped here, so only SCP_ERR_OPEN_FAILED is reported; Bind sets
// nError itself when it fails.
std::unique_ptr<AccessPoint> AccessPoint::Open(const AccessTarget& target, int& nError) {
    std::string error;
    const std::filesystem::path folder = PrepareBusFolder(target.bus, error);
    if (folder.empty()) {
        nError = SCP_ERR_OPEN_FAILED;
        return nullptr;
    }
    std::unique_ptr<StationSocket> socket = StationSocket::Bind(folder, target.address, nError);
    if (!socket) return nullptr;
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid()) {
        nError = SCP_ERR_SYSTEM;
        return nullptr;
    }
    return std::make_unique<AccessPoint>(target.address, std::move(socket), std::move(wake));
}

AccessPoint::AccessPoint(uint8_t address, std::unique_ptr<StationSocket> socket, UniqueFd wake)
    : address_(address), socket_(std::move(socket)), wake_(std::move(wake)) {
    // The thread starts in the body, after socket_ and wake_ are set, because Run uses both at
    // once.
    thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

AccessPoint::~AccessPoint() { Close(); }

// call_once lets the destructor follow an explicit Close harmlessly. closed_ and the notify come
// first, so waiting receivers return SCP_ERR_NOT_OPEN. Wake makes a poll with no time-out return
// so the stop is seen. The join comes before Leave, so the thread never touches the socket after
// it leaves.
void AccessPoint::Close() {
    std::call_once(closing_, [this] {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        arrived_.notify_all();
        thread_.request_stop();
        Wake();
        thread_.join();
        socket_->Leave();
    });
}

int AccessPoint::Send(const RequestBlock& request) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return SCP_ERR_NOT_OPEN;
    }
    // closed_ is checked only on entry, so a Close that runs during a Send does not stop it.
    const uint8_t sap = request[FDL_RB_DSAP];
    switch (FdlGet16(request.data(), FDL_RB_SERVICE)) {
        case FDL_SDA:
        case FDL_SDN:
            SendData(request);
            return SCP_OK;
        case FDL_SAP_ACTIVATE: {
            std::lock_guard lock(mutex_);
            activeSaps_.set(sap);
            // Activation is confirmed at once with a confirmation block; a SAP that is already
            // active stays active.
            DeliverLocked(MakeConfirmation(request, FDL_LS_OK));
            return SCP_OK;
        }
        case FDL_AWAIT_INDICATION: {
            std::lock_guard lock(mutex_);
            // Each await arms exactly one indication: three awaits on a SAP let the next three
            // frames to it through, and the fourth is answered "rr".
            ++armed_[sap];
            return SCP_OK;
        }
        case FDL_READ_BUS_PARAMS:
            Deliver(MakeBusParameters(request, address_));
            return SCP_OK;
        default:
            // An unknown service gets an error number and no block.
            return SCP_ERR_BAD_SERVICE;
    }
}

int AccessPoint::Receive(std::chrono::milliseconds timeout, RequestBlock& block) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [this] { return closed_ || !waiting_.empty(); });
    if (closed_) return SCP_ERR_NOT_OPEN;
    if (waiting_.empty()) return SCP_ERR_NO_MESSAGE;
    block = waiting_.front();
    waiting_.pop_front();
    return SCP_OK;
}

void AccessPoint::SendData(const RequestBlock& request) {
    const std::optional<std::span<const uint8_t>> telegram = SendDataTelegram(request);
    if (!telegram) {
        // An unusable request is reported as an "iv" confirmation, while Send still returns
        // SCP_OK.
        Deliver(MakeConfirmation(request, FDL_LS_IV));
        return;
    }
    if (FdlGet16(request.data(), FDL_RB_SERVICE) == FDL_SDA) {
        SendWithAcknowledge(request, *telegram);
    } else {
        SendWithoutAcknowledge(request, *telegram);
    }
}

void AccessPoint::SendWithAcknowledge(const RequestBlock& request,
                                      std::span<const uint8_t> telegram) {
    const uint8_t station = request[FDL_RB_REM_ADD];
    // Addresses above 126, the broadcast among them, are refused, because only a single station
    // can answer.
    if (station > kMaxStationAddress) {
        Deliver(MakeConfirmation(request, FDL_LS_IV));
        return;
    }
    BusFrame frame{.kind = FrameKind::kSdaRequest,
                   .sourceAddress = address_,
                   .sourceSap = request[FDL_RB_SSAP],
                   .destinationSap = request[FDL_RB_DSAP],
                   .payload = std::vector<uint8_t>(telegram.begin(), telegram.end())};
    {
        // Waiting before the frame leaves, so that a quick answer always finds its request.
        std::lock_guard lock(mutex_);
        // Ids start at 1 and grow by one for each SDA request; TakeAnswer matches both the id and
        // the station.
        frame.requestId = ulNextRequestId_++;
        pending_.push_back({frame.requestId, station, Clock::now() + kAnswerTimeout, request});
    }
    // The thread may be in a poll with no time-out or a later deadline, so it must recompute
    // NextDeadlineMs with this entry.
    Wake();
    // If sending fails, the request is confirmed "na" now instead of waiting 50 ms for its
    // time-out.
    if (socket_->SendTo(station, EncodeFrame(frame))) return;
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& pending) {
        return pending.ulRequestId == frame.requestId;
    });
    if (found == pending_.end()) return;  // already expired and confirmed by the thread
    pending_.erase(found);
    DeliverLocked(MakeConfirmation(request, FDL_LS_NA));
}

void AccessPoint::SendWithoutAcknowledge(const RequestBlock& request,
                                         std::span<const uint8_t> telegram) {
    const uint8_t station = request[FDL_RB_REM_ADD];
    // A datagram for a station that does not exist still gets an "ok" confirmation, since SDN has
    // no answer to wait for.
    if (station > FDL_BROADCAST) {
        Deliver(MakeConfirmation(request, FDL_LS_IV));
        return;
    }
    const BusFrame frame{.kind = FrameKind::kSdn,
                         .sourceAddress = address_,
                         .sourceSap = request[FDL_RB_SSAP],
                         .destinationSap = request[FDL_RB_DSAP],
                         .payload = std::vector<uint8_t>(telegram.begin(), telegram.end())};
    const std::vector<uint8_t> datagram = EncodeFrame(frame);
    if (station == FDL_BROADCAST) {
        // The broadcast goes to each station the socket lists, except this one. Failures to single
        // stations are ignored.
        for (const uint8_t other : socket_->StationsOnBus()) {
            if (other != address_) socket_->SendTo(other, datagram);
        }
    } else {
        socket_->SendTo(station, datagram);
    }
    Deliver(MakeConfirmation(request, FDL_LS_OK));
}

void AccessPoint::Run(const std::stop_token& stop) {
    // Each pass waits for a datagram, a wake or the earliest deadline. ExpireAnswers then runs
    // after every pass, whether poll timed out, failed or saw input.
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{socket_->Fd(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
        if (::poll(fds, 2, NextDeadlineMs()) > 0) {
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                // Reading resets the eventfd counter, so many Wakes before one pass cost one
                // wake-up and poll does not return again at once.
                [[maybe_unused]] const ssize_t n = ::read(wake_.Get(), &count, sizeof count);
            }
            if (fds[0].revents & POLLIN) ReceiveFrames();
        }
        ExpireAnswers();
    }
}

int AccessPoint::NextDeadlineMs() {
    std::lock_guard lock(mutex_);
    // -1 makes poll wait with no time-out while nothing is pending.
    if (pending_.empty()) return -1;
    const auto first = std::min_element(
        pending_.begin(), pending_.end(),
        [](const auto& left, const auto& right) { return left.deadline < right.deadline; });
    // Rounding up keeps poll from waking just before the deadline and spinning: 0.4 ms left gives
    // 1, not 0. A deadline already past gives 0, so poll returns at once.
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(first->deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(remaining.count(), 0));
}

void AccessPoint::ReceiveFrames() {
    std::array<uint8_t, kFrameMaxSize + 1> buffer{};
    std::string senderPath;
    // Repeats until ReceiveOne reports a negative size, so every datagram waiting when poll woke
    // is handled in one pass.
    for (;;) {
        const ssize_t received = socket_->ReceiveOne(buffer, senderPath);
        if (received < 0) return;
        // The min keeps the span inside the buffer whatever size ReceiveOne reports.
        const size_t stSize = std::min(static_cast<size_t>(received), buffer.size());
        HandleDatagram(std::span<const uint8_t>(buffer.data(), stSize), senderPath);
    }
}

void AccessPoint::HandleDatagram(std::span<const uint8_t> datagram, const std::string& senderPath) {
    // A larger datagram was cut to buffer size and so fails the frame's size check.
    const std::optional<BusFrame> frame = DecodeFrame(datagram);
    // A frame counts only when it came from the socket named after its own source address in this
    // bus folder. Anything else, like a malformed frame, only raises dropped_.
    if (!frame || senderPath != StationPath(socket_->Folder(), frame->sourceAddress).string()) {
        ++dropped_;
        return;
    }
    switch (frame->kind) {
        case FrameKind::kSdaRequest:
            AnswerRequest(*frame);
            break;
        case FrameKind::kSdn:
            TakeIndication(*frame, FDL_SDN);
            break;
        case FrameKind::kSdaAnswer:
            TakeAnswer(*frame);
            break;
    }
}

// Whatever the status, the answer keeps the request id, swaps the SAPs and has no payload, as
// DecodeFrame requires of answers. If sending it fails, the sender confirms "na" at its time-out.
void AccessPoint::AnswerRequest(const BusFrame& frame) {
    uint16_t usStatus;
    {
        std::lock_guard lock(mutex_);
        usStatus = StoreIndication(frame, FDL_SDA);
    }
    const BusFrame answer{.kind = FrameKind::kSdaAnswer,
                          .sourceAddress = address_,
                          .sourceSap = frame.destinationSap,
                          .destinationSap = frame.sourceSap,
                          .linkStatus = static_cast<uint8_t>(usStatus),
                          .requestId = frame.requestId,
                          .payload = {}};
    socket_->SendTo(frame.sourceAddress, EncodeFrame(answer));
}

void AccessPoint::TakeIndication(const BusFrame& frame, uint16_t usService) {
    std::lock_guard lock(mutex_);
    // For SDN the status is dropped, because no answer is sent.
    StoreIndication(frame, usService);
}

uint16_t AccessPoint::StoreIndication(const BusFrame& frame, uint16_t usService) {
    const uint8_t sap = frame.destinationSap;
    // Activation is checked before resources: a SAP that is not activated answers "rs" even when
    // armed, and an active SAP with no resource answers "rr". Only a delivered indication uses up
    // a resource.
    if (!activeSaps_.test(sap)) return FDL_LS_RS;
    if (armed_[sap] == 0) return FDL_LS_RR;
    --armed_[sap];
    const IndicationSource source{usService, frame.sourceAddress, frame.sourceSap, sap};
    DeliverLocked(MakeIndication(source, frame.payload));
    return FDL_LS_OK;
}

void AccessPoint::TakeAnswer(const BusFrame& frame) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& pending) {
        // Both must match, so an answer from another station that carries the same id confirms
        // nothing.
        return pending.ulRequestId == frame.requestId && pending.station == frame.sourceAddress;
    });
    // An answer after the time-out finds nothing: its request was confirmed "na" already.
    if (found == pending_.end()) return;
    DeliverLocked(MakeConfirmation(found->request, frame.linkStatus));
    pending_.erase(found);
}

void AccessPoint::ExpireAnswers() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    for (auto pending = pending_.begin(); pending != pending_.end();) {
        // A deadline equal to now counts as passed. Expired requests are confirmed "na" in the
        // order they wait in pending_.
        if (pending->deadline > now) {
            ++pending;
            continue;
        }
        DeliverLocked(MakeConfirmation(pending->request, FDL_LS_NA));
        pending = pending_.erase(pending);
    }
}

void AccessPoint::Deliver(const RequestBlock& block) {
    std::lock_guard lock(mutex_);
    DeliverLocked(block);
}

void AccessPoint::DeliverLocked(const RequestBlock& block) {
    waiting_.push_back(block);
    // notify_all under the lock wakes every Receive waiter, and the first one to take the lock
    // gets the block.
    arrived_.notify_all();
}

void AccessPoint::Wake() {
    const uint64_t one = 1;
    // Each write adds one to the eventfd counter, which Run's read clears.
    [[maybe_unused]] const ssize_t n = ::write(wake_.Get(), &one, sizeof one);
}

}  // namespace linkcore
