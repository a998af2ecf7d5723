/*
 * Simulates one PLC station on the buses named in its configuration, keeping one optional link per
 * bus. Poll first drains every joined link through Take, which routes confirmations either to the
 * sender or to the count of answers sent past it, and passes indications from the driver to
 * Process, which acts on each block in turn. Telegrams queued by Queue go out through
 * StationSender, which calls Transmit to use the first joined bus that accepts them. Alive and
 * file answers skip that queue through AnswerPastQueue. The object map is shared with other
 * stations, and only objects whose station is this address are read or written.
 */
#include "Station.h"

#include <algorithm>
#include <cstdio>

namespace plcsim {
namespace {

// Acknowledgements steps through records this wide but reads only the source and sequence bytes.
constexpr size_t kAckRecordSize = 4;    // source, sequence, repeat, 0
// Two bytes of object number followed by four bytes of value.
constexpr size_t kWriteRecordSize = 6;  // object, value
// A time block must hold at least this many bytes; only the first six are printed.
constexpr size_t kTimeSize = 6;

// Precondition: the record has at least six bytes, which Process checks. Fields above 99 print
// with three digits, and the 32-byte buffer still holds all six of them.
std::string TimeText(std::span<const uint8_t> record) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%02u-%02u-%02u %02u:%02u:%02u", record[0], record[1],
                  record[2], record[3], record[4], record[5]);
    return szText;
}

}  // namespace

// The sender keeps a reference to counters_, which is declared before it and so already exists.
// Every configured bus starts with an empty link slot, and a file receiver exists only when the
// configuration names files.
Station::Station(const StationConfig& config, std::map<uint16_t, PlcObject>& objects,
                 TelegramLog& log)
    : config_(config),
      objects_(objects),
      log_(log),
      sender_(config.ulAckMs, config.cMaxRepeats, counters_),
      links_(config.buses.size()) {
    if (config.files) {
        files_.emplace(*config.files, config.address, config.fileSap, config.cArmed, log);
    }
}

// A name that is not configured yields buses.size(), which callers treat as out of range against
// links_.size().
size_t Station::BusIndex(const std::string& bus) const {
    return static_cast<size_t>(std::find(config_.buses.begin(), config_.buses.end(), bus) -
                               config_.buses.begin());
}

// An unknown or already joined bus returns true and changes nothing. The new link is stored only
// after every SAP has been activated and, when answering, armed. On any failure it is dropped, and
// error is replaced with the link error text.
bool Station::Join(const std::string& bus, std::string& error) {
    const size_t stBus = BusIndex(bus);
    if (stBus >= links_.size() || links_[stBus]) return true;
    std::unique_ptr<BusLink> link = BusLink::Open(bus, config_.address, error);
    if (!link) return false;
    for (uint8_t ucSap : config_.saps) {
        if (!link->Activate(ucSap) || (bAnswering_ && !link->Arm(ucSap, config_.cArmed))) {
            error = LinkError("SCP_send");
            return false;
        }
    }
    if (files_ && !link->Activate(config_.fileSap)) {
        error = LinkError("SCP_send");
        return false;
    }
    links_[stBus] = std::move(link);
    // Arms the file SAP on all joined links, the new one included, with the receiver's wanted
    // count.
    ArmFileSap();
    log_.Note("station " + std::to_string(config_.address) + " joined " + bus);
    return true;
}

// Telling the sender the bus is lost ends a confirmation awaited on it at once, instead of after
// the confirmation time-out.
void Station::Cut(const std::string& bus) {
    const size_t stBus = BusIndex(bus);
    if (stBus >= links_.size() || !links_[stBus]) return;
    links_[stBus].reset();
    log_.Note("station " + std::to_string(config_.address) + " left " + bus);
    sender_.BusLost(stBus, Clock::now());
}

// Turning answering off takes back no resources already armed. Turning it on re-arms the command
// SAPs on every joined link, and the file SAP follows on the next Poll through ArmFileSap.
void Station::SetAnswering(bool bAnswering) {
    bAnswering_ = bAnswering;
    if (!bAnswering_) return;
    for (auto& link : links_) {
        for (uint8_t ucSap : config_.saps) {
            if (link && !link->Arm(ucSap, config_.cArmed)) log_.Note(LinkError("SCP_send"));
        }
    }
}

// Each block type has its own uint8_t counter, indexed modulo BLOCK_TYPE_COUNT, so it wraps from
// 255 to 0. For example, two value heads in a row get sequences n and n+1. An explicit destination
// overrides both the driver and the broadcast setting.
TelegramHead Station::Head(uint8_t ucType, std::optional<uint8_t> destination) {
    const uint8_t ucTo =
        destination.value_or(config_.bBroadcast ? uint8_t{TG_ALL_STATIONS} : config_.driver);
    return {ucTo, config_.address, sequences_[ucType % BLOCK_TYPE_COUNT]++};
}

// A raw telegram is untracked, so the sender drops it on the first failure instead of repeating
// it.
void Station::Queue(std::vector<uint8_t> telegram, bool bRaw) {
    sender_.Push({std::move(telegram), !bRaw});
}

// Without a file receiver every rule is ignored. The value is used only by the error and
// fail-chunk rules.
void Station::SetFilesRule(FilesRule rule, uint32_t ulValue) {
    if (!files_) return;
    switch (rule) {
        case FilesRule::kRefuse:
        case FilesRule::kAccept:
            files_->SetRefusing(rule == FilesRule::kRefuse);
            break;
        case FilesRule::kError:
            files_->FailStage(ulValue);
            break;
        case FilesRule::kFailChunk:
            files_->FailChunk(ulValue);
            break;
    }
}

// The transfer's SAP gets only as many receive resources as the receiver wants, so that a chunk
// can be made to fail at link level.
void Station::ArmFileSap() {
    if (!files_ || !bAnswering_) return;
    // Runs on every Poll and after each file block, so the armed count follows the receiver's
    // state.
    const uint32_t cWanted = files_->ResourcesWanted();
    for (auto& link : links_) {
        if (link && !link->Arm(config_.fileSap, cWanted)) log_.Note(LinkError("SCP_send"));
    }
}

// Incoming blocks are handled before the sender steps, so a confirmation or acknowledgement
// received here lets the next queued telegram go out in the same Poll. Each bus is read until
// Receive returns nothing or the link is gone.
void Station::Poll(Clock::time_point now) {
    ArmFileSap();
    for (size_t stBus = 0; stBus < links_.size(); ++stBus) {
        while (links_[stBus]) {
            const std::optional<FdlBlock> block = links_[stBus]->Receive();
            if (!block) break;
            Take(stBus, *block, now);
        }
    }
    sender_.Step(now, [this](const std::vector<uint8_t>& telegram) { return Transmit(telegram); });
}

// Any destination at or above TG_ALL_STATIONS is sent to TG_ALL_STATIONS. Buses are tried in index
// order and the first that accepts wins. Nothing is returned when no bus accepts, and the sender
// offers the telegram again on its next step.
std::optional<size_t> Station::Transmit(const std::vector<uint8_t>& telegram) {
    const uint8_t ucRemote =
        ToAllStations(telegram) ? uint8_t{TG_ALL_STATIONS} : telegram[TG_DESTINATION];
    for (size_t stBus = 0; stBus < links_.size(); ++stBus) {
        if (!links_[stBus]) continue;
        if (links_[stBus]->SendData(ucRemote, config_.sap, telegram)) {
            log_.Telegram("tx", BusName(stBus), telegram);
            return stBus;
        }
        // An access point that takes no request is broken: leave the bus.
        log_.Note("station " + std::to_string(config_.address) + " leaves bus " + BusName(stBus) +
                  ": " + LinkError("SCP_send"));
        // The sender is in its ready state while it transmits, so the BusLost call inside Cut
        // leaves it unchanged.
        Cut(BusName(stBus));
    }
    return std::nullopt;
}

// For an SDA confirmation, the block type is read from the confirmed telegram's first block. An
// alive or file confirmation is consumed by the past-queue count while that count is above zero,
// and every other SDA confirmation goes to the sender, which ignores one from the wrong bus or
// state. Indications are counted and logged even when the station is silent.
void Station::Take(size_t stBus, const FdlBlock& block, Clock::time_point now) {
    BusLink& link = *links_[stBus];
    const uint16_t usService = FdlGet16(block.data(), FDL_RB_SERVICE);
    const uint16_t usStatus = FdlGet16(block.data(), FDL_RB_LINK_STATUS);
    if (block[FDL_RB_OPCODE] == FDL_OPCODE_CONFIRMATION) {
        const uint8_t ucType = block[size_t{FDL_RB_TELEGRAM} + TG_FIRST_BLOCK + BLOCK_TYPE];
        if (usService == FDL_SDA && (ucType == kBlockAlive || ucType == kBlockFile) &&
            acPastQueue_[stBus] > 0) {
            --acPastQueue_[stBus];
            if (usStatus != FDL_LS_OK) {
                log_.Note("station " + std::to_string(config_.address) + ": an answer of type " +
                          std::to_string(ucType) + " on " + BusName(stBus) +
                          " was not taken, link status " + std::to_string(usStatus));
            }
            return;
        }
        if (usService == FDL_SDA) sender_.Confirmed(stBus, usStatus, now);
        if (usService == FDL_SAP_ACTIVATE && usStatus != FDL_LS_OK) {
            log_.Note("bus " + BusName(stBus) + ": SAP " + std::to_string(block[FDL_RB_DSAP]) +
                      " not activated, link status " + std::to_string(usStatus));
        }
        return;
    }
    if (block[FDL_RB_OPCODE] != FDL_OPCODE_INDICATION) return;
    const uint8_t ucSap = block[FDL_RB_DSAP];
    link.Used(ucSap);
    ++counters_.received;
    const auto telegram = IndicationTelegram(block);
    if (!telegram) {
        log_.Note("rx " + BusName(stBus) + " malformed indication");
        return;
    }
    log_.Telegram("rx", BusName(stBus), *telegram);
    if (!bAnswering_) return;
    const bool bFileSap = files_ && ucSap == config_.fileSap;
    // Replaces the receive resource the indication used on a command SAP. The file SAP is re-armed
    // to the receiver's count by ArmFileSap instead.
    if (!bFileSap && !link.Arm(ucSap, config_.cArmed)) log_.Note(LinkError("SCP_send"));
    Process(stBus, block[FDL_RB_REM_ADD], *telegram);
}

void Station::Process(size_t stBus, uint8_t ucRemote, std::span<const uint8_t> telegram) {
    // Only the driver commands the station: a telegram of another station, or one whose source
    // byte does not name the station it came from, is not acted on.
    const std::string prefix = "station " + std::to_string(config_.address) + " ignores a telegram";
    // The check also rejects a telegram shorter than the header before any header byte is read.
    if (telegram.size() < TG_HEADER_SIZE || ucRemote != config_.driver ||
        telegram[TG_SOURCE] != ucRemote) {
        log_.Note(prefix + " not from the driver");
        return;
    }
    // Only telegrams for this station's own address or for TG_ALL_STATIONS are acted on.
    if (telegram[TG_DESTINATION] != config_.address &&
        telegram[TG_DESTINATION] != TG_ALL_STATIONS) {
        log_.Note(prefix + " for " + std::to_string(telegram[TG_DESTINATION]));
        return;
    }
    const auto blocks = SplitBlocks(telegram);
    if (!blocks) {
        log_.Note(prefix + " whose block lengths do not fit");
        return;
    }
    // Blocks are acted on in telegram order, so one telegram may both acknowledge and command.
    // Acknowledgement lists fall to the default case.
    for (const Block& block : *blocks) {
        switch (block.type) {
            case kBlockAck:
                Acknowledgements(block.records);
                break;
            case kBlockTime:
                if (block.records.size() >= kTimeSize) {
                    log_.Note("time " + BusName(stBus) + " " + TimeText(block.records));
                }
                break;
            case kBlockInitialUpdate:
                Interrogation();
                break;
            case kBlockWriteValue:
                WriteValues(block.records);
                break;
            case kBlockAlive:
                AnswerAlive(stBus);
                break;
            case kBlockFile:
                FileRecords(stBus, block.records);
                break;
            default:  // the rest is only logged
                break;
        }
    }
}

// A PLC answers the driver's alive telegram on the bus it came from, so that the driver counts
// the station alive on that bus. The answer goes past the telegrams queued in order: it is no
// data and is not repeated.
void Station::AnswerAlive(size_t stBus) {
    // The head names the driver explicitly, so the answer is never sent to all stations, even when
    // the station is set to broadcast.
    AnswerPastQueue(stBus, AliveTelegram(Head(kBlockAlive, config_.driver), 2));
}

// If the link is gone or refuses the answer, nothing is counted, logged or retried. Each counted
// send lets Take consume exactly one matching confirmation on that bus.
void Station::AnswerPastQueue(size_t stBus, const std::vector<uint8_t>& telegram) {
    if (links_[stBus] && links_[stBus]->SendData(config_.driver, config_.sap, telegram)) {
        ++acPastQueue_[stBus];
        log_.Telegram("tx", BusName(stBus), telegram);
    }
}

// The driver's file transfer records; the answers go back on the bus the driver used.
void Station::FileRecords(size_t stBus, std::span<const uint8_t> records) {
    const std::string station = "station " + std::to_string(config_.address);
    if (!files_) {
        log_.Note(station + " ignores a file transfer: it has no files= folder");
        return;
    }
    const auto split = SplitFileRecords(records);
    if (!split) {
        log_.Note(station + " ignores a file transfer block whose records do not fit");
        return;
    }
    // Answers are collected first so that ArmFileSap runs before any of them is sent.
    std::vector<FileAnswer> answers;
    for (const FileRecord& record : *split) {
        // A record the receiver has no answer for adds nothing to the list.
        if (std::optional<FileAnswer> answer = files_->Take(record)) answers.push_back(*answer);
    }
    // The resources for the next record are in place before the driver hears the answer.
    ArmFileSap();
    for (const FileAnswer& answer : answers) {
        const TelegramHead head = Head(kBlockFile, config_.driver);
        // Error answers carry the receiver's value, and every other answer becomes a handshake
        // naming the file SAP.
        AnswerPastQueue(stBus, answer.kind == FileKind::kError
                                   ? FileErrorTelegram(head, answer.value)
                                   : FileHandshakeTelegram(head, answer.value, config_.fileSap));
    }
}

// A trailing partial record is ignored, and records for other stations are skipped. The sender
// matches only the sequence byte against the head of its queue.
void Station::Acknowledgements(std::span<const uint8_t> records) {
    for (size_t i = 0; i + kAckRecordSize <= records.size(); i += kAckRecordSize) {
        if (records[i] == config_.address) sender_.Acknowledged(records[i + 1]);
    }
}

// Queues one tracked initial update per owned object, in object number order, each with the next
// initial-update sequence.
void Station::Interrogation() {
    for (const auto& [number, object] : objects_) {
        if (object.station == config_.address) {
            Queue(InitialUpdateTelegram(Head(kBlockInitialUpdate), object));
        }
    }
}

// An object owned by another station is refused in the same way as a missing one. A trailing
// partial record is ignored.
void Station::WriteValues(std::span<const uint8_t> records) {
    for (size_t i = 0; i + kWriteRecordSize <= records.size(); i += kWriteRecordSize) {
        const uint16_t usObject = TgGet16(&records[i]);
        const auto found = objects_.find(usObject);
        if (found == objects_.end() || found->second.station != config_.address) {
            log_.Note("station " + std::to_string(config_.address) + " has no object " +
                      std::to_string(usObject) + " to write");
            continue;
        }
        PlcObject& object = found->second;
        // The shared map is updated, so later telegrams built from this object carry the written
        // value.
        object.value = TgGet32(&records[i + 2]);
        ++counters_.written;
        // The echo tells the server the value the station now holds.
        Queue(ValueTelegram(Head(kBlockValue), object.number, object.value, object.word));
    }
}

}  // namespace plcsim
