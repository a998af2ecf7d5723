// The debug session: recorder, test telegrams and the move of datalogger entries.
#include "DebugConsole.h"

#include <vector>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "DataLog.h"
#include "DataLogLine.h"
#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "Recorder.h"
#include "linkcore/telegram.h"
#include "transport/StationMonitor.h"

namespace {

constexpr uint8_t kAnyBus = 255;
constexpr uint8_t kTestType = 7;
constexpr uint8_t kTestStation = 11;
constexpr uint16_t kTestRecordObject = 2002;
constexpr uint16_t kTestRecordValue = 128;

std::string s_strRecorderName;

}  // namespace

// The name is kept so that the recorder key can reopen the same file later. A failed ring only
// prints a notice; the datalogger flag is still set from the switches, and Log then returns for
// lack of a ring.
void StartDebugSession(const std::string& strRecorderName) {
    s_strRecorderName = strRecorderName;
    if (!CreateDataLog()) ConsolePrintf("\n\rnot enough memory for the datalogger");
    g_debugView.bDataLogger.store(g_switches.bDataLogger);
    if (g_switches.bRecording) {
        const auto file = RecorderPath(strRecorderName);
        // At start-up the file is truncated; ToggleRecording later appends instead.
        if (!StartRecording(file, true)) {
            ConsolePrintf("\n\r--- recorder: cannot create %s", file.c_str());
        }
    }
}

// Logging is switched off first so no more entries are taken, then the recorder is closed, and the
// ring is released last.
void EndDebugSession() {
    g_debugView.bDataLogger.store(false);
    StopRecording();
    FreeDataLog();
}

bool MoveDataLogEntry() {
    const std::optional<DataLogEntry> entry = TakeDataLogEntry();
    if (!entry) return false;
    const uint8_t ucBus = ChannelBus(entry->Channel());
    const bool bReceived = IsReceiveChannel(entry->Channel());
    // Every entry goes to the recorder before the views are applied; only the console line is
    // filtered.
    RecordEntry(*entry, ucBus, bReceived);
    const DataLogFilter filter{g_debugView.bSendView.load(), g_debugView.bReceiveView.load(),
                               g_debugView.bAliveView.load(), g_debugView.ucBusMask.load(),
                               g_debugView.ucStationFilter.load()};
    // A filtered entry still counts as moved, so the caller keeps draining the ring.
    if (!DataLogShown(*entry, ucBus, bReceived, filter)) return true;
    const std::string strLine =
        FormatDataLogLine(*entry, ucBus, {g_switches.bTimeStamps, g_debugView.bShortLines.load()});
    ConsoleShow(strLine.data(), strLine.size());
    return true;
}

void DebugConsole::ShowInformation() { PrintInformationPage(); }

void DebugConsole::RequestInterrogation() { ::RequestInterrogation(); }

void DebugConsole::ToggleRecording() {
    // A running recording is stopped; otherwise the recorder is reopened in append mode so records
    // from earlier runs stay in the file.
    if (Recording()) {
        ConsolePrintf("\n\r--- recorder stop");
        StopRecording();
        return;
    }
    const auto file = RecorderPath(s_strRecorderName);
    if (!StartRecording(file, false)) {
        ConsolePrintf("\n\r--- recorder: cannot open %s", file.c_str());
        return;
    }
    ConsolePrintf("\n\r--- recorder start");
}

void DebugConsole::TestStation() {
    // Makes station 11 look as if it had been heard on bus 0 and had answered, then reports its
    // change.
    StationHeard(0, kTestStation);
    MarkStationAnswered(kTestStation);
    StationChanged(kTestStation);
}

void DebugConsole::SendTestTelegram(uint8_t ucAddress) {
    // Destination, own address, the next sequence number for type 7, three zero bytes, the type,
    // 0, 8 and 4; object 2002 and value 128 follow as 16-bit words at bytes 10 and 12.
    uint8_t aucTelegram[14] = {ucAddress,
                               static_cast<uint8_t>(g_config.OwnAddress),
                               NextSequence(kTestType),
                               0,
                               0,
                               0,
                               kTestType,
                               0,
                               8,
                               4};
    TgPut16(&aucTelegram[10], kTestRecordObject);
    TgPut16(&aucTelegram[12], kTestRecordValue);
    // Bus 255 leaves the choice of bus to QueueTelegram.
    QueueTelegram(kAnyBus, sizeof aucTelegram, aucTelegram);
}

void DebugConsole::SendRawTelegram(const std::string& strText) {
    // The text's characters are sent unchanged as telegram bytes; an odd length gets one zero
    // byte, so "abc" becomes 4 bytes.
    std::vector<uint8_t> vecTelegram(strText.begin(), strText.end());
    if (vecTelegram.size() % 2 != 0) vecTelegram.push_back(0);
    QueueTelegram(kAnyBus, static_cast<uint16_t>(vecTelegram.size()), vecTelegram.data());
}
