// The file-transfer sender and the receiving side.
#include "FileTransfer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "FdlDebug.h"
#include "FdlTransport.h"
#include "FtRecords.h"
#include "linkcore/telegram.h"
#include "nexa/nexa.h"

namespace {

constexpr uint32_t kStepMs = 30;
constexpr uint32_t kAnswerTimeoutMs = 10000;
constexpr uint8_t kDefaultSap = 3;
constexpr uint8_t kAllStations = 127;
constexpr uint32_t kOpenFailedKind = 16;
constexpr uint32_t kOpenFailedCode = 5;
constexpr size_t kRecordHeader = sizeof(FTRANS);
constexpr int kQueued = 0;
constexpr int kRingFull = 2;

// Only the sender uses these states: kAskAccess through kWaitClose are the steps of one transfer,
// kDone, kStopped and kEnded its three ways to finish.
enum State : int {
    kIdle = 0,
    kAskAccess = 7,
    kWaitAccess = 8,
    kSendHeader = 9,
    kWaitHeader = 10,
    kSendData = 11,
    kWaitData = 12,
    kSendClose = 13,
    kWaitClose = 14,
    kDone = 15,
    kStopped = 16,
    kEnded = 17,
};

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// The sender.
struct Sender {
    // True from StartFileTransfer until EndSending; the main loop steps the sender and incoming
    // records reach SenderRecord only while it is set.
    bool bSending = false;
    int nState = kIdle;
    uint8_t ucStation = 0;  // the station named on the command line
    uint8_t ucBus = 0;
    uint8_t ucSourceSap = kDefaultSap;
    uint8_t ucDestinationSap = kDefaultSap;
    std::string strPath;
    std::unique_ptr<std::FILE, FileCloser> pFile;
    FtFileInfo file;
    // ulChunk counts data records queued so far; the next record carries ulChunk + 1, so numbering
    // starts at 1, as Reception expects.
    uint32_t ulChunk = 0;
    uint32_t ulOffset = 0;
    uint32_t ulTotal = 0;
    uint32_t ulLastStepMs = 0;
    uint32_t ulWaitSinceMs = 0;
    // Set by the first Wait in a waiting state and cleared by every SetState, so each waiting
    // state times its own answer.
    bool bWaitStarted = false;
    bool bOk = false;
};

// The receiving side: the server's record and the reception that fills it.
struct Reception {
    // bHolding means a server record from TakeTransferRecord is held and must be handed back
    // through EndReception; bRunning means a header for it has been accepted.
    bool bHolding = false;  // a record of the server is held
    uint32_t ulHandle = 0;
    uint8_t ucStation = 0;  // bus address the record is for
    bool bRunning = false;  // a header was accepted
    uint8_t ucBus = 0;
    FtFileInfo file;
    // The chunk number the next data record must carry; a gap or repeat is answered with a data
    // error.
    uint32_t ulNextChunk = 1;
    uint32_t ulTotal = 0;
    bool bIdleStarted = false;
    uint32_t ulIdleSinceMs = 0;
};

// s_mutex guards s_sender, s_reception and s_ulNowMs; every entry point below takes it.
std::mutex s_mutex;
Sender s_sender;
Reception s_reception;
uint32_t s_ulNowMs = 0;  // the main loop's last tick, for records that restart the idle time

uint32_t Get32Le(const uint8_t* pb) {
    return pb[0] | (uint32_t{pb[1]} << 8) | (uint32_t{pb[2]} << 16) | (uint32_t{pb[3]} << 24);
}

int Send(uint8_t ucBus, uint8_t ucDestination, const std::vector<uint8_t>& record) {
    const std::vector<uint8_t> telegram =
        FtTelegram(ucDestination, static_cast<uint8_t>(g_config.OwnAddress),
                   NextSequence(kBlockTypeFileTransfer), record);
    // Wraps the record into a file-transfer telegram from our own address with the next sequence
    // number, and returns QueueTelegram's result.
    return QueueTelegram(ucBus, static_cast<uint16_t>(telegram.size()), telegram.data());
}

void SetState(int nState) {
    s_sender.nState = nState;
    // Clearing bWaitStarted makes the next Wait start a new timeout.
    s_sender.bWaitStarted = false;
}

// Sends to the partner; a full ring leaves the state as it is, to try again on the next step.
bool SendToPartner(const std::vector<uint8_t>& record, int nNextState) {
    const int nResult = Send(s_sender.ucBus, s_sender.ucStation, record);
    // kRingFull keeps the state, so the same record is built and tried again on the next 30 ms
    // step. Any other result than kQueued stops the transfer.
    if (nResult == kRingFull) return false;
    SetState(nResult == kQueued ? nNextState : kStopped);
    return nResult == kQueued;
}

void EndSending() {
    s_sender.pFile.reset();
    s_sender.bSending = false;
    // Setting StopFlag to 1 makes a waiting ihi_read return 0 at its next 20 ms check.
    StopFlag.store(1);
}

bool OpenFile() {
    struct stat st {};
    // Only regular files up to UINT32_MAX bytes are sent, because the header carries the size as a
    // 32-bit value; the modification time is cut to 32 bits.
    if (::stat(s_sender.strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > UINT32_MAX) {
        return false;
    }
    s_sender.pFile.reset(std::fopen(s_sender.strPath.c_str(), "rb"));
    if (!s_sender.pFile) return false;
    s_sender.file.ulSize = static_cast<uint32_t>(st.st_size);
    s_sender.file.ulModified = static_cast<uint32_t>(st.st_mtime);
    return true;
}

void SendHeader() {
    if (!OpenFile()) {
        // The station hears of it the way it always has; the run ends and says why.
        Send(s_sender.ucBus, s_sender.ucStation, FtCodeRecord(kOpenFailedKind, kOpenFailedCode));
        ConsolePrintf("o");
        ConsolePrintf("\n\r*** cannot open %s", s_sender.strPath.c_str());
        SetState(kEnded);
        return;
    }
    if (SendToPartner(FtHeaderRecord(s_sender.file), kWaitHeader)) ConsolePrintf("o");
}

void SendData() {
    Sender& s = s_sender;
    // Each step reads one chunk of at most kFtChunkMax bytes at the current offset. Example: with
    // a 1000-byte file and a 512-byte chunk limit, chunks of 512 and 488 are sent, then the next
    // step finds the offset at the size and goes to kSendClose.
    if (s.ulOffset < s.file.ulSize) {
        uint8_t aucChunk[kFtChunkMax];
        const size_t stWant = std::min<size_t>(kFtChunkMax, s.file.ulSize - s.ulOffset);
        const size_t stRead =
            std::fseek(s.pFile.get(), static_cast<long>(s.ulOffset), SEEK_SET) == 0
                ? std::fread(aucChunk, 1, stWant, s.pFile.get())
                : 0;
        // A failed seek or an empty read closes the file and stops the transfer.
        if (stRead == 0) {
            s.pFile.reset();
            SetState(kStopped);
            return;
        }
        if (!SendToPartner(FtDataRecord(s.ulChunk + 1, s.ulOffset, {aucChunk, stRead}),
                           kWaitData)) {
            // When the ring is full the counters stay as they are, so the same chunk is read again
            // on the next step.
            return;
        }
        ++s.ulChunk;
        s.ulOffset += static_cast<uint32_t>(stRead);
        s.ulTotal += static_cast<uint32_t>(stRead);
    } else {
        SetState(kSendClose);
    }
    // A dot is printed for each queued chunk and also for the step that switches to kSendClose.
    ConsolePrintf(".");
}

// A waiting state: the answer does not come for ever.
void Wait(uint32_t ulNowMs) {
    // The first call in a waiting state only records the start time. The unsigned difference below
    // stays right across a wrap of the tick.
    if (!s_sender.bWaitStarted) {
        s_sender.bWaitStarted = true;
        s_sender.ulWaitSinceMs = ulNowMs;
        return;
    }
    // The /switch for no file-transfer timeout keeps a waiting state waiting for as long as it
    // takes.
    if (g_switches.bNoFtTimeout || ulNowMs - s_sender.ulWaitSinceMs < kAnswerTimeoutMs) return;
    ConsolePrintf("\n\r*** file transfer: no answer from station %u", unsigned{s_sender.ucStation});
    SetState(kStopped);
}

void SenderStep(uint32_t ulNowMs) {
    Sender& s = s_sender;
    switch (s.nState) {
        case kAskAccess: {
            // The access request goes to all stations on every bus with an open send channel; its
            // queue results are not checked. The granted reply then names the bus to use.
            const std::vector<uint8_t> record = FtHandshakeRecord(kFtAccessRequest, kDefaultSap);
            for (uint8_t ucBus = 0; ucBus < kBusCount; ++ucBus) {
                if (g_aBus[ucBus].nSend.load() >= 0) Send(ucBus, kAllStations, record);
            }
            ConsolePrintf("\n\r?");
            SetState(kWaitAccess);
            return;
        }
        case kSendHeader:
            return SendHeader();
        case kSendData:
            return SendData();
        case kSendClose:
            if (SendToPartner(FtCloseRecord(s.file, s.ulOffset, s.ulTotal), kWaitClose))
                ConsolePrintf("c");
            return;
        case kDone:
            s.bOk = true;
            EndSending();
            ConsolePrintf("\n\r transfer ok ");
            return;
        case kStopped:
            // kStopped prints its message and then passes through kEnded, so the file is closed
            // and the flag raised one step later.
            ConsolePrintf("\n\rtransfer stoped");
            SetState(kEnded);
            return;
        case kEnded:
            EndSending();
            return;
        case kWaitAccess:
        case kWaitHeader:
        case kWaitData:
        case kWaitClose:
            return Wait(ulNowMs);
        default:
            return;
    }
}

void PrintErrorReport(uint32_t ulCode) {
    static constexpr const char* kapszTexts[] = {
        "\n\r*** error file transfer access", "\n\r*** error file transfer open",
        "\n\r*** error file transfer data", "\n\r*** error file transfer close"};
    // Codes from kFtErrorAccess to kFtErrorClose select the texts in order; any other code is
    // printed as a number.
    if (ulCode >= kFtErrorAccess && ulCode <= kFtErrorClose) {
        ConsolePrintf("%s", kapszTexts[ulCode - 1]);
    } else {
        ConsolePrintf("\n\r*** error file transfer (%u)", static_cast<unsigned>(ulCode));
    }
}

// A handshake reply or error report for the sender; only the named station is heard.
void SenderRecord(uint8_t ucBus, uint8_t ucSource, const FtRecord& record) {
    Sender& s = s_sender;
    // Records from any station other than the one named on the command line are ignored.
    if (ucSource != s.ucStation) return;
    if (record.ulKind == kFtError) {
        PrintErrorReport(record.ulValue);
        SetState(kEnded);
        return;
    }
    if (record.ulKind != kFtHandshake) return;
    // A reply counts only in the state that waits for it; a late or repeated reply in another
    // state is ignored.
    if (s.nState == kWaitAccess && record.ulValue == kFtGranted) {
        s.ucBus = ucBus;
        // The granting station's SAP becomes the destination SAP and the bus it answered on
        // becomes the sending bus; FtSaps reports both.
        s.ucDestinationSap = static_cast<uint8_t>(record.usSap);
        s.ucSourceSap = kDefaultSap;
        SetState(kSendHeader);
    } else if (s.nState == kWaitAccess && record.ulValue == kFtRefused) {
        ConsolePrintf("\n\r*** file transfer refused by station %u", unsigned{ucSource});
        SetState(kEnded);
    } else if (s.nState == kWaitHeader && record.ulValue == kFtHeaderAccepted) {
        SetState(kSendData);
    } else if (s.nState == kWaitClose && record.ulValue == kFtCloseAccepted) {
        SetState(kDone);
    }
}

// Gives the server's record back: 0 received, -1 aborted.
void EndReception(int nResult) {
    Reception& r = s_reception;
    // The server's record is handed back only when one is held; the reset then clears bHolding and
    // bRunning, so a new record can be taken.
    if (r.bHolding) FoDrvRcv(r.ulHandle, nResult);
    r = Reception{};
}

void ReceptionFault(uint8_t ucBus, uint8_t ucSource, uint32_t ulCode) {
    Send(ucBus, ucSource, FtCodeRecord(kFtError, ulCode));
    // A fault ends the reception only when one is running for that station. A header refused
    // before one ran leaves the held record in place for another try.
    if (s_reception.bRunning && s_reception.ucStation == ucSource) EndReception(-1);
}

void ReceiveHeader(uint8_t ucBus, uint8_t ucSource, const FtRecord& record) {
    Reception& r = s_reception;
    FTRANS* pRecord = r.bHolding ? DrvGetFtrans(r.ulHandle) : nullptr;
    // A header is taken only with a held record, no reception running, the source being the
    // station the record is for, and a file size within the record's capacity.
    if (!pRecord || r.bRunning || r.ucStation != ucSource ||
        record.file.ulSize > pRecord->ulCapacity) {
        return ReceptionFault(ucBus, ucSource, kFtErrorOpen);
    }
    r.bRunning = true;
    r.ucBus = ucBus;
    r.file = record.file;
    r.ulNextChunk = 1;
    r.ulTotal = 0;
    Send(ucBus, ucSource, FtHandshakeRecord(kFtHeaderAccepted, g_ucPartnerSap));
}

void ReceiveData(uint8_t ucBus, uint8_t ucSource, const FtRecord& record) {
    Reception& r = s_reception;
    FTRANS* pRecord = r.bRunning && r.ucStation == ucSource ? DrvGetFtrans(r.ulHandle) : nullptr;
    // The end is computed in 64 bits so that offset plus length cannot wrap past the file size
    // check.
    const uint64_t ullEnd = uint64_t{record.ulOffset} + record.data.size();
    // A data record must carry the next chunk number and a matching checksum, and must end within
    // the announced size. Any failure sends a data error and ends the reception.
    if (!pRecord || record.ulValue != r.ulNextChunk ||
        FtChecksum(record.data) != record.ulChecksum || ullEnd > r.file.ulSize) {
        return ReceptionFault(ucBus, ucSource, kFtErrorData);
    }
    if (r.ulNextChunk == 1) ConsolePrintf("\n\r-filetransfer data");
    // The data goes straight into the server's record after its FTRANS header, at the offset the
    // sender gave.
    std::memcpy(reinterpret_cast<uint8_t*>(pRecord) + kRecordHeader + record.ulOffset,
                record.data.data(), record.data.size());
    ++r.ulNextChunk;
    r.ulTotal += static_cast<uint32_t>(record.data.size());
}

void ReceiveClose(uint8_t ucBus, uint8_t ucSource, const FtRecord& record) {
    Reception& r = s_reception;
    FTRANS* pRecord = r.bRunning && r.ucStation == ucSource ? DrvGetFtrans(r.ulHandle) : nullptr;
    // The close must repeat the header's name, size and modification time, and its total must
    // match both the bytes received here and the file size.
    if (!pRecord || std::memcmp(record.file.achName, r.file.achName, kFtNameSize) != 0 ||
        record.file.ulSize != r.file.ulSize || record.file.ulModified != r.file.ulModified ||
        record.ulTotal != r.ulTotal || r.ulTotal != r.file.ulSize) {
        return ReceptionFault(ucBus, ucSource, kFtErrorClose);
    }
    ConsolePrintf("\n\r-filetransfer close");
    // The name is copied with at least one zero byte left at the end of the record's field.
    std::memset(pRecord->achName, 0, sizeof pRecord->achName);
    std::memcpy(pRecord->achName, r.file.achName,
                std::min(sizeof pRecord->achName - 1, kFtNameSize));
    pRecord->ulLength = r.ulTotal;
    // The record goes back to the server as received before the close is confirmed.
    EndReception(0);
    Send(ucBus, ucSource, FtHandshakeRecord(kFtCloseAccepted, g_ucPartnerSap));
}

void ReceiverRecord(uint8_t ucBus, uint8_t ucSource, const FtRecord& record) {
    switch (record.ulKind) {
        case kFtHandshake:
            if (record.ulValue != kFtAccessRequest) return;
            ConsolePrintf("\n\r-filetransfer access");
            Send(ucBus, ucSource,
                 FtHandshakeRecord(s_reception.bRunning ? kFtRefused : kFtGranted, g_ucPartnerSap));
            return;
        case kFtHeader:
            return ReceiveHeader(ucBus, ucSource, record);
        case kFtData:
            return ReceiveData(ucBus, ucSource, record);
        case kFtClose:
            return ReceiveClose(ucBus, ucSource, record);
        case kFtError:
            PrintErrorReport(record.ulValue);
            return;
        default:
            return;
    }
}

}  // namespace

void StartFileTransfer(uint8_t ucStation, const std::string& strFile) {
    std::lock_guard lock(s_mutex);
    // Every field is reset, so ulLastStepMs is 0 and the first FileTransferStep at 30 ms or later
    // runs the access request.
    s_sender = Sender{};
    s_sender.bSending = true;
    s_sender.ucStation = ucStation;
    s_sender.strPath = strFile;
    s_sender.file = FtFileName(strFile);
    SetState(kAskAccess);
}

void FileTransferStep(uint32_t ulNowMs) {
    std::lock_guard lock(s_mutex);
    s_ulNowMs = ulNowMs;
    // The sender moves at most one state per 30 ms.
    if (s_sender.bSending && ulNowMs - s_sender.ulLastStepMs >= kStepMs) {
        s_sender.ulLastStepMs = ulNowMs;
        SenderStep(ulNowMs);
    }
    Reception& r = s_reception;
    // The idle clock starts on the first step after a header is accepted. Each received record
    // resets it in FtRecordReceived; after more than 10000 ms without one the reception is
    // aborted.
    if (!r.bRunning || g_switches.bNoFtTimeout) return;
    if (!r.bIdleStarted) {
        r.bIdleStarted = true;
        r.ulIdleSinceMs = ulNowMs;
    } else if (ulNowMs - r.ulIdleSinceMs > kAnswerTimeoutMs) {
        ConsolePrintf("\n\r-filetransfer timeout -> reset");
        EndReception(-1);
    }
}

bool FileTransferOk() {
    std::lock_guard lock(s_mutex);
    return s_sender.bOk;
}

bool TakeTransferRecord(uint32_t ulHandle) {
    const FTRANS* pRecord = DrvGetFtrans(ulHandle);
    std::lock_guard lock(s_mutex);
    // Only one server record is held at a time; a second is refused until EndReception gives the
    // first back.
    if (!pRecord || s_reception.bHolding) return false;
    const uint16_t usStation = pRecord->usStation;
    s_reception.bHolding = true;
    s_reception.ulHandle = ulHandle;
    // The record's station index maps through the configured station address table when that entry
    // is non-zero; otherwise the index is used as the bus address. Example: index 3 with
    // StationAddress[3] = 17 gives 17, and with 0 gives 3.
    s_reception.ucStation =
        usStation < sizeof g_config.StationAddress && g_config.StationAddress[usStation] != 0
            ? g_config.StationAddress[usStation]
            : static_cast<uint8_t>(usStation);
    return true;
}

void FtRecordReceived(uint8_t ucBus, uint8_t ucSource, std::span<const uint8_t> rec) {
    const std::optional<FtRecord> record = FtReadRecord(rec);
    if (!record) return;
    std::lock_guard lock(s_mutex);
    // Any valid record, from whatever station, restarts the reception's idle time.
    s_reception.ulIdleSinceMs = s_ulNowMs;
    // While sending, error reports and handshake replies go to the sender; access requests and all
    // other kinds go to the receiving side, so a transfer can be received while one is sent.
    if (s_sender.bSending && (record->ulKind == kFtError || record->ulKind == kFtHandshake) &&
        !(record->ulKind == kFtHandshake && record->ulValue == kFtAccessRequest)) {
        SenderRecord(ucBus, ucSource, *record);
        return;
    }
    ReceiverRecord(ucBus, ucSource, *record);
}

void FtTelegramDone(const uint8_t* pbTelegram, uint16_t usLength, bool bSent) {
    constexpr size_t kKindAt = TG_FIRST_BLOCK + BLOCK_HEADER_SIZE;
    std::lock_guard lock(s_mutex);
    if (!s_sender.bSending) return;
    // A telegram that could not be sent stops the transfer. A data telegram that was sent moves
    // kWaitData on to the next chunk, so data is paced by sent telegrams, not by answers.
    if (!bSent) {
        SetState(kStopped);
    } else if (s_sender.nState == kWaitData && usLength >= kKindAt + 4 &&
               Get32Le(pbTelegram + kKindAt) == kFtData) {
        SetState(kSendData);
    }
}

void FtSaps(uint8_t& ucSourceSap, uint8_t& ucDestinationSap) {
    std::lock_guard lock(s_mutex);
    ucSourceSap = s_sender.ucSourceSap;
    ucDestinationSap = s_sender.ucDestinationSap;
}

bool FtSending() {
    std::lock_guard lock(s_mutex);
    return s_sender.bSending;
}
