// The capture thread of an adapter: live capture waits on the capture's descriptor, a replayed
// capture file keeps the pace of its time stamps.
#include <poll.h>

#include <algorithm>

#include "adapter_monitor.h"
#include "capture_reader.h"
#include "platform/clock.h"

namespace {

constexpr int kPollMs = 100;          // how soon a stop request is seen
constexpr int kFramesPerWake = 1024;  // frames read before the stop flag is looked at again
constexpr uint32_t kErrorsBeforePause = 3;
constexpr uint32_t kLongestPauseMs = 5000;
constexpr uint32_t kStatsEveryMs = 1000;

// Sleeps up to ulMs, in steps short enough to notice a stop request.
void SleepUnlessStopped(uint32_t ulMs, const std::atomic<bool>& bStop) {
    while (ulMs > 0 && !bStop) {
        const uint32_t ulStep = std::min<uint32_t>(ulMs, kPollMs);
        plat::SleepMs(ulStep);
        ulMs -= ulStep;
    }
}

// A capture that keeps failing would otherwise spin and flood the console: after a few errors in
// a row the thread pauses, twice as long each time up to a few seconds.
uint32_t PauseAfterErrors(uint32_t cErrors) {
    if (cErrors < kErrorsBeforePause) return 0;
    const uint32_t ulShift = std::min<uint32_t>(cErrors - kErrorsBeforePause, 6);
    return std::min<uint32_t>(kPollMs << ulShift, kLongestPauseMs);
}

// Frames of a capture file are let through when as much time has passed since the first frame
// as the file records between them.
class RealTimePacer : public FramePacer {
public:
    explicit RealTimePacer(const std::atomic<bool>& bStop) : _bStop(bStop) {}

    void Await(const timeval& tvCaptured) override {
        const int64_t llUs = static_cast<int64_t>(tvCaptured.tv_sec) * 1000000 + tvCaptured.tv_usec;
        if (!_bStarted) {
            _bStarted = true;
            _llFirstUs = llUs;
            _ulStartTick = plat::GetTickCount();
        }
        const int64_t llDueMs = std::max<int64_t>(0, (llUs - _llFirstUs) / 1000);
        const int64_t llPassedMs = static_cast<uint32_t>(plat::GetTickCount() - _ulStartTick);
        if (llDueMs > llPassedMs) {
            SleepUnlessStopped(
                static_cast<uint32_t>(std::min<int64_t>(llDueMs - llPassedMs, UINT32_MAX)), _bStop);
        }
    }

private:
    const std::atomic<bool>& _bStop;
    bool _bStarted = false;
    int64_t _llFirstUs = 0;
    uint32_t _ulStartTick = 0;
};

}  // namespace

void AdapterMonitor::StartCapture(PcapHandle handle, bool bReplay) {
    _capture = std::move(handle);
    _bStopCapture = false;
    _captureThread = std::thread([this, bReplay] { CaptureLoop(bReplay); });
}

void AdapterMonitor::StopCapture() {
    _bStopCapture = true;
    if (_captureThread.joinable()) _captureThread.join();
}

void AdapterMonitor::CaptureLoop(bool bReplay) {
    pcap_t* pHandle = _capture.get();
    if (bReplay) {
        RealTimePacer pacer(_bStopCapture);
        while (!_bStopCapture && ReadFrame(pHandle, *this, &pacer) == ReadResult::Frame) {
        }
        return;
    }
    const int fd = pcap_get_selectable_fd(pHandle);
    uint32_t cErrors = 0;
    uint32_t ulStatsTick = plat::GetTickCount();
    u_int cDroppedBefore = 0;
    while (!_bStopCapture) {
        pollfd pfd{fd, POLLIN, 0};
        if (fd >= 0) {
            ::poll(&pfd, 1, kPollMs);
        } else {
            plat::SleepMs(10);
        }
        for (int i = 0; i < kFramesPerWake && !_bStopCapture; ++i) {
            const ReadResult result = ReadFrame(pHandle, *this, nullptr);
            if (result == ReadResult::Frame) {
                cErrors = 0;
                continue;
            }
            if (result == ReadResult::Error)
                SleepUnlessStopped(PauseAfterErrors(++cErrors), _bStopCapture);
            break;
        }
        if (plat::GetTickCount() - ulStatsTick >= kStatsEveryMs) {
            ulStatsTick = plat::GetTickCount();
            pcap_stat stats{};
            if (pcap_stats(pHandle, &stats) == 0) {
                // The library's count only grows while the capture is open.
                AddDroppedFrames(stats.ps_drop - cDroppedBefore);
                cDroppedBefore = stats.ps_drop;
            }
        }
    }
}
