/*
 * Builds one-block telegrams through TelegramWriter, which starts from the head fields, zero
 * bytes, the block type and the record size, appends record fields most significant byte first,
 * and has Finish write the block length. SplitBlocks walks received telegrams the other way into
 * type, record size and a view of the records.
 */
#include "Telegram.h"

namespace plcsim {
namespace {

// Collects one telegram of one block; Finish writes the block length.
class TelegramWriter {
public:
    TelegramWriter(const TelegramHead& head, uint8_t ucType, uint8_t ucRecordSize)
        : bytes_{head.destination, head.source, head.sequence, 0, 0, 0, ucType, 0, 0,
                 ucRecordSize} {}

    TelegramWriter& Put8(uint8_t uc) {
        bytes_.push_back(uc);
        return *this;
    }
    TelegramWriter& Put16(uint16_t us) {
        // High byte first: 0x1234 becomes 12 34, and Put32 gives 0x12345678 as 12 34 56 78.
        return Put8(static_cast<uint8_t>(us >> 8)).Put8(static_cast<uint8_t>(us));
    }
    TelegramWriter& Put32(uint32_t ul) {
        return Put16(static_cast<uint16_t>(ul >> 16)).Put16(static_cast<uint16_t>(ul));
    }

    // The block length counts everything from TG_FIRST_BLOCK, block header included. The bytes are
    // moved out, so a writer is finished once.
    std::vector<uint8_t> Finish() {
        TgPut16(&bytes_[TG_FIRST_BLOCK + BLOCK_LENGTH],
                static_cast<uint16_t>(bytes_.size() - TG_FIRST_BLOCK));
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
};

// Returns the highest set index plus one, so gaps count. If only limits[2] is set, the result is
// 3, and entries 0 and 1 go out with value 0.
uint16_t LimitCount(const PlcObject& object) {
    uint16_t cLimits = 0;
    for (uint16_t i = 0; i < kMaxLimits; ++i) {
        if (object.limits[i]) cLimits = static_cast<uint16_t>(i + 1);
    }
    return cLimits;
}

}  // namespace

std::vector<uint8_t> AliveTelegram(const TelegramHead& head, uint8_t ucFlag) {
    return TelegramWriter(head, kBlockAlive, 2).Put8(ucFlag).Put8(0).Finish();
}

std::vector<uint8_t> TimeTelegram(const TelegramHead& head, const PlcTime& time) {
    TelegramWriter writer(head, kBlockTime, 12);
    // The six time bytes are written twice, which gives the record size of 12.
    for (int nCopy = 0; nCopy < 2; ++nCopy) {
        for (uint8_t uc : time) writer.Put8(uc);
    }
    return writer.Finish();
}

std::vector<uint8_t> StatusTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usStatus,
                                    uint32_t ulValue, uint16_t usWord) {
    return TelegramWriter(head, kBlockStatus, 10)
        .Put16(usObject)
        .Put16(usStatus)
        .Put32(ulValue)
        .Put16(usWord)
        .Finish();
}

std::vector<uint8_t> ValueTelegram(const TelegramHead& head, uint16_t usObject, uint32_t ulValue,
                                   uint16_t usWord) {
    return TelegramWriter(head, kBlockValue, 8)
        .Put16(usObject)
        .Put32(ulValue)
        .Put16(usWord)
        .Finish();
}

std::vector<uint8_t> LimitTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usLimit,
                                   uint32_t ulValue, uint16_t usWord) {
    return TelegramWriter(head, kBlockLimit, 10)
        .Put16(usObject)
        .Put16(usLimit)
        .Put32(ulValue)
        .Put16(usWord)
        .Finish();
}

std::vector<uint8_t> EventTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usStatus) {
    return TelegramWriter(head, kBlockEvent, 4).Put16(usObject).Put16(usStatus).Finish();
}

std::vector<uint8_t> InitialUpdateTelegram(const TelegramHead& head, const PlcObject& object) {
    const uint16_t cLimits = LimitCount(object);
    // Both the record size byte and the record's own length field hold L. For example, three
    // limits give 16 + 8 * 3 = 40.
    const auto usLength = static_cast<uint16_t>(16 + 8 * cLimits);
    TelegramWriter writer(head, kBlockInitialUpdate, static_cast<uint8_t>(usLength));
    writer.Put16(usLength).Put16(object.number).Put16(object.status).Put32(object.value);
    writer.Put32(0).Put16(object.word);  // b1..b4 carry nothing the station simulates
    for (uint16_t i = 0; i < cLimits; ++i) {
        writer.Put16(0).Put16(0).Put32(object.limits[i].value_or(0));
    }
    return writer.Finish();
}

std::vector<uint8_t> StringTelegram(const TelegramHead& head, uint16_t usObject,
                                    std::string_view svText) {
    // The length covers the text plus six bytes: the length field, the object and the two trailing
    // zero bytes. For example, "ABC" gives 9.
    svText = svText.substr(0, kMaxStringText);
    const auto usLength = static_cast<uint16_t>(svText.size() + 6);
    TelegramWriter writer(head, kBlockString, static_cast<uint8_t>(usLength));
    writer.Put16(usLength).Put16(usObject);
    for (char ch : svText) writer.Put8(static_cast<uint8_t>(ch));
    return writer.Put16(0).Finish();
}

// Each block length includes its own header. A length smaller than the header or running past the
// end fails the whole telegram, and a telegram holding only the header yields no blocks. The
// records view into the telegram, which must outlive the result.
std::optional<std::vector<Block>> SplitBlocks(std::span<const uint8_t> telegram) {
    if (telegram.size() < TG_HEADER_SIZE) return std::nullopt;
    std::vector<Block> blocks;
    size_t stPos = TG_FIRST_BLOCK;
    while (stPos < telegram.size()) {
        if (telegram.size() - stPos < BLOCK_HEADER_SIZE) return std::nullopt;
        const uint16_t usLength = TgGet16(&telegram[stPos + BLOCK_LENGTH]);
        if (usLength < BLOCK_HEADER_SIZE || usLength > telegram.size() - stPos) return std::nullopt;
        blocks.push_back(
            {telegram[stPos + BLOCK_TYPE], telegram[stPos + BLOCK_RECORD_SIZE],
             telegram.subspan(stPos + BLOCK_HEADER_SIZE, usLength - BLOCK_HEADER_SIZE)});
        stPos += usLength;
    }
    return blocks;
}

}  // namespace plcsim
