// The word ring of the transmitters, the receivers and the datalogger.
#include "transport/TelegramRing.h"

#include <new>

#include "platform/clock.h"

namespace {
// The ring size used for every request below 8192 bytes.
constexpr uint32_t kSmallRingWords = 4096;
// The ring size used for every request above 262145 bytes.
constexpr uint32_t kLargeRingWords = 131072;
// The sleep between two tries of LockBusy for a busy mark that is taken.
constexpr uint32_t kBusyRetryMs = 30;
}  // namespace

// Rounds down with integer division, so the middle range joins both fixed sizes. For example, 8192
// bytes gives 4096 words, 10000 bytes gives 5000 words, and 262145 bytes gives 131072 words.
uint32_t TelegramRing::SizeWords(uint32_t ulBytes) {
    if (ulBytes <= 8191) return kSmallRingWords;
    if (ulBytes < 262146) return ulBytes / 2;
    return kLargeRingWords;
}

std::shared_ptr<TelegramRing> TelegramRing::Create(uint32_t ulBytes) {
    try {
        // Allocating the word vector throws std::bad_alloc when memory runs out, and the catch
        // below turns that into a null ring.
        return std::make_shared<TelegramRing>(SizeWords(ulBytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TelegramRing::TelegramRing(uint32_t ulWords) : _ausWords(ulWords, 0) {}

uint32_t TelegramRing::UsedWords() const {
    const uint32_t ulRead = _ulRead.load(std::memory_order_acquire);
    const uint32_t ulWrite = _ulWrite.load(std::memory_order_acquire);
    // When write has wrapped behind read, the used words run from read to the end and then from 0
    // to write. With N = 4096, read 4000 and write 100, that is 96 + 100 = 196 words.
    return ulWrite >= ulRead ? ulWrite - ulRead : SizeInWords() - ulRead + ulWrite;
}

uint32_t TelegramRing::FreeWords() const { return SizeInWords() - UsedWords(); }

bool TelegramRing::Empty() const { return UsedWords() == 0; }

bool TelegramRing::Write(std::span<const uint16_t> header, const uint8_t* pbData,
                         uint16_t usLength) {
    const uint32_t ulWords = ElementWords(static_cast<uint32_t>(header.size()), usLength);
    // The 0 word lands on the word after the element, which has to stay free: a ring written up
    // to its read position would read as empty.
    if (ulWords >= FreeWords()) return false;
    // A relaxed load is enough because only Write stores the write position, and its caller holds
    // the busy mark.
    uint32_t ulPos = _ulWrite.load(std::memory_order_relaxed);
    for (uint16_t usWord : header) {
        _ausWords[ulPos] = usWord;
        ulPos = Wrap(ulPos + 1);
    }
    // Packs the bytes two to a word, low byte first, and pads an odd last byte with a 0 high byte.
    // For example, bytes 12 34 56 become the words 3412 and 0056.
    for (size_t st = 0; st < usLength; st += 2) {
        const uint16_t usHigh = st + 1 < usLength ? pbData[st + 1] : 0;
        _ausWords[ulPos] = static_cast<uint16_t>(pbData[st] | (usHigh << 8));
        ulPos = Wrap(ulPos + 1);
    }
    // The terminating 0 is written before the write position is published, so the reader never
    // sees the new position without it.
    _ausWords[ulPos] = 0;
    // The release store hands every word written above to a reader that loads the write position
    // with acquire.
    _ulWrite.store(ulPos, std::memory_order_release);
    return true;
}

uint16_t TelegramRing::PeekWord(uint32_t ulWord) const {
    // A relaxed load is enough because only the reader moves the read position. The offset wraps,
    // so an element that crosses the end of the ring reads on from word 0.
    return _ausWords[Wrap(_ulRead.load(std::memory_order_relaxed) + ulWord)];
}

void TelegramRing::PeekBytes(uint32_t ulWord, uint8_t* pbOut, size_t stLength) const {
    for (size_t st = 0; st < stLength; ++st) {
        const uint16_t usWord = PeekWord(ulWord + static_cast<uint32_t>(st / 2));
        pbOut[st] = static_cast<uint8_t>(st % 2 == 0 ? usWord : usWord >> 8);
    }
}

void TelegramRing::PokeByte(uint32_t ulWord, size_t stByte, uint8_t ucValue) {
    uint16_t& usWord =
        _ausWords[Wrap(_ulRead.load(std::memory_order_relaxed) + ulWord + stByte / 2)];
    // An even stByte replaces the low half of its word and an odd stByte replaces the high half.
    // For example, stByte 3 is the high byte of word ulWord + 1.
    usWord = stByte % 2 == 0 ? static_cast<uint16_t>((usWord & 0xFF00) | ucValue)
                             : static_cast<uint16_t>((usWord & 0x00FF) | (ucValue << 8));
}

void TelegramRing::Advance(uint32_t ulWords) {
    const uint32_t ulRead = _ulRead.load(std::memory_order_relaxed);
    // Does not check ulWords against UsedWords, so callers pass only the size of an element they
    // have already checked. The release store gives the words back to the writer.
    _ulRead.store(Wrap(ulRead + ulWords), std::memory_order_release);
}

void TelegramRing::DropAll() {
    // Catches the read position up with the last published write position. Elements a writer
    // publishes after this stay in the ring.
    _ulRead.store(_ulWrite.load(std::memory_order_acquire), std::memory_order_release);
}

// Waits without a time limit: a writer that never unlocks blocks every other writer.
void TelegramRing::LockBusy() {
    while (_bBusy.test_and_set(std::memory_order_acquire)) plat::SleepMs(kBusyRetryMs);
}

void TelegramRing::UnlockBusy() { _bBusy.clear(std::memory_order_release); }
