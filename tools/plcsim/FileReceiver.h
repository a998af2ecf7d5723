// The receiving end of a file transfer at one station.
//
// States: idle (no transfer), granted (access given, the header is awaited), receiving (header
// accepted; data chunks are awaited in order from 1, then the close). An access request starts
// over from any state; an error report, a refusal or an accepted close returns to idle. The
// received bytes stay in memory and reach the folder only after an accepted close, written to a
// temporary name in the folder and renamed, so that a broken transfer leaves no partial file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileRecord.h"
#include "TelegramLog.h"

namespace plcsim {

// What the station sends back for a record: a handshake value or an error report's stage.
struct FileAnswer {
    FileKind kind = FileKind::kHandshake;
    uint32_t value = 0;

    bool operator==(const FileAnswer&) const = default;
};

class FileReceiver {
public:
    // ucSap is the SAP the station grants for the transfer (given in the access answer);
    // cAhead receive resources are kept armed on it while data comes.
    FileReceiver(std::filesystem::path folder, uint8_t ucStation, uint8_t ucSap, uint32_t cAhead,
                 TelegramLog& log);

    // The answer to one record from the driver, if it wants one.
    std::optional<FileAnswer> Take(const FileRecord& record);

    // Access requests are refused from now on, or granted again.
    void SetRefusing(bool bRefusing) { bRefusing_ = bRefusing; }
    // The next record of this stage gets an error report instead of its answer (once).
    void FailStage(uint32_t ulStage) { failStage_ = ulStage; }
    // Data chunk K is to fail at link level: no receive resource is left for it.
    void FailChunk(uint32_t ulChunk) { failChunk_ = ulChunk; }

    // The receive resources to keep armed on the transfer's SAP now: one for the header, then
    // cAhead, so that the driver never waits for this station to catch up; but never one for
    // chunk K of FailChunk or beyond it.
    uint32_t ResourcesWanted();

private:
    enum class State { kIdle, kGranted, kReceiving };

    std::optional<FileAnswer> Access(const FileRecord& record);
    std::optional<FileAnswer> Header(const FileRecord& record);
    std::optional<FileAnswer> Data(const FileRecord& record);
    std::optional<FileAnswer> Close(const FileRecord& record);
    // True (and the report logged) when the scenario asked for an error at this stage.
    bool Failing(uint32_t ulStage);
    FileAnswer Error(uint32_t ulStage, const std::string& reason);
    void Reset();
    void Note(const std::string& text);

    const std::filesystem::path folder_;
    const uint8_t station_;
    const uint8_t sap_;
    const uint32_t cAhead_;
    TelegramLog& log_;
    bool bRefusing_ = false;
    uint32_t failStage_ = 0;
    uint32_t failChunk_ = 0;
    bool bWithheld_ = false;  // chunk failChunk_ found no resource

    State state_ = State::kIdle;
    std::string name_;
    uint32_t size_ = 0;
    uint32_t modified_ = 0;
    uint32_t nextChunk_ = 1;
    std::vector<uint8_t> bytes_;
    // The last accepted chunk, to pass over a repeat of it.
    uint32_t lastOffset_ = 0;
    uint32_t lastChecksum_ = 0;
    size_t lastSize_ = 0;
};

// Writes the bytes as folder/name through a temporary file in the folder and a rename, with the
// modification time when it is not 0; the reason when it failed (nothing is left behind then).
std::optional<std::string> WriteReceivedFile(const std::filesystem::path& folder,
                                             const std::string& name,
                                             const std::vector<uint8_t>& bytes,
                                             uint32_t ulModified);

// A name the driver may choose: not empty, not "." or "..", no folder part ('/' or '\').
bool SafeFileName(const std::string& name);

}  // namespace plcsim
