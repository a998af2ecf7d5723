// One opened access point of the access library: its library handle, the send queue and the
// two threads that pump blocks between the library and the channels (Handle.h) on it.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "FdlRb.h"
#include "kr/HybridList.h"
#include "kr/KrQueue.h"
#include "kr/KrString.h"

class Handle;

// Kept by its access-point name (the key) in the process-wide list of CPs, which owns it. A CP is
// opened on first use and stays open while the program runs; its thread ends once StopFlag is set
// or the CP is destroyed.
class Cp : public HybridListElement<KrString> {
public:
    // A new channel on the access point pszName, which is opened on first use; -1 (traced) when
    // it cannot be opened. Opening a name again gives another channel on the same CP.
    static int ihi_open(const char* pszName);

    Cp() = default;
    // Ends the thread, then leaves the bus.
    ~Cp();
    Cp(const Cp&) = delete;
    Cp& operator=(const Cp&) = delete;

    // Opens the access point and starts CpThread; false, with the library error logged, when the
    // library refuses the name.
    bool Open(const char* pszName);

    // Ends both threads and leaves the bus; nothing when that is done.
    void Close();

    // Keeps phandle, a channel on this CP, as long as the CP lives; returns it.
    Handle* Adopt(std::unique_ptr<Handle> phandle);

    // Written by any channel's thread, read only by CpSendThread.
    KrQueue<fdl_rb> _queueSend{false};
    // Set by Open before the thread starts.
    int _nScpHandle = -1;

private:
    // Ends both threads and waits for them; nothing when they have ended.
    void EndThread();
    // Until StopFlag: every block that comes in is handed to its channel as it comes (waits of
    // at most 10 ms). The only caller of SCP_receive for this handle.
    void CpThread();
    // Until StopFlag: every queued block goes out as it is queued (waits of at most 10 ms). The
    // only caller of SCP_send for this handle.
    void CpSendThread();
    void Send(const fdl_rb& rb);
    // Takes one block, waiting up to usWaitMs for it.
    void ReceiveOne(uint16_t usWaitMs);

    std::vector<std::unique_ptr<Handle>> _vecHandles;
    std::atomic<bool> _bEndThread{false};
    std::thread _thread;
    std::thread _threadSend;
};
