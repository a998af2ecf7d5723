// Opening the adapters: the link speed through the adapter access layer, then the capture.
#pragma once

#include <memory>
#include <vector>

#include "adapter_monitor.h"
#include "kr/RingLog.h"

using AdapterList = std::vector<std::unique_ptr<AdapterMonitor>>;

// Lists the adapters in the capture library's order. On failure prints the library's error to
// standard error and returns false.
bool FindAdapters(double dDefaultMbpsLinkSpeed, AdapterList& adapters);

// Queries the link speed, opens the live capture and starts the capture thread. An adapter that
// cannot be opened, or whose frames are not Ethernet, stays in the list without traffic; the
// reason goes to standard error.
void OpenAdapter(AdapterMonitor& adapter, RingLog& log);

// A capture file replayed in place of the adapters, at its recorded pace; the link speed is the
// default. False, with the reason on standard error, when the file cannot be read as Ethernet.
bool OpenReplay(AdapterMonitor& adapter, RingLog& log);

// "%d. name (description) (speed Mbps)" for every adapter.
void WriteAdapterList(const AdapterList& adapters, RingLog& log);
