// Reading captured frames into an adapter's statistics; live capture and replayed capture files
// take the same path.
#pragma once

#include <pcap/pcap.h>
#include <sys/time.h>

class AdapterMonitor;

enum class ReadResult {
    Frame,    // one frame counted
    NoFrame,  // nothing waiting (non-blocking capture)
    Error,    // the capture failed; the message is printed and the second marked
    End,      // the capture file is at its end
};

// Holds a frame back until its time has come; replays use it to keep the recorded pace.
class FramePacer {
public:
    virtual ~FramePacer() = default;
    virtual void Await(const timeval& tvCaptured) = 0;
};

// Reads the next frame from handle and counts it on monitor, after pPacer (may be null) let it
// pass.
ReadResult ReadFrame(pcap_t* pHandle, AdapterMonitor& monitor, FramePacer* pPacer);
