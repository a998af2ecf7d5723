// A ring of 16-bit words holding variable-length elements, shared by one writer at a time (under
// the busy mark) and one reader.
//
// Layout: words [0, N) with read and write positions (begin = 0, end = N - 1). An element is a
// few header words (its byte length first), then the data bytes packed two to a word, low byte
// first; after every element a 0 word is stored at the new write position. read == write means
// empty. Free words: N - used, so that a writer that keeps the callers' margin never lets the
// write position catch up with the read position.
//
// Threads: the writer fills words between write and read and then publishes the write position;
// the reader copies an element out (or changes its own element in place) and then publishes the
// read position. Both positions are atomic with release/acquire, so each side only touches words
// the other has handed over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TelegramRing {
public:
    // Words for a ring of ulBytes bytes: ulBytes / 2 between 8192 and 262145, 4096 below, 131072
    // above.
    static uint32_t SizeWords(uint32_t ulBytes);

    // The ring for ulBytes bytes (size rule above); null when the memory cannot be had.
    static std::shared_ptr<TelegramRing> Create(uint32_t ulBytes);

    explicit TelegramRing(uint32_t ulWords);

    uint32_t SizeInWords() const { return static_cast<uint32_t>(_ausWords.size()); }
    uint32_t FreeWords() const;
    bool Empty() const;

    // Positions in words (read, write, end), as the information page shows them.
    uint32_t ReadOffset() const { return _ulRead.load(std::memory_order_acquire); }
    uint32_t WriteOffset() const { return _ulWrite.load(std::memory_order_acquire); }
    uint32_t EndOffset() const { return SizeInWords() - 1; }

    // Writer side (the caller holds the busy mark). Appends [header words][data] and the 0 word;
    // false, with nothing written, when element and 0 word would not leave one word free.
    bool Write(std::span<const uint16_t> header, const uint8_t* pbData, uint16_t usLength);

    // Reader side. Word k of the element at the read position (k = 0 is its length word).
    uint16_t PeekWord(uint32_t ulWord) const;
    // Copies stLength data bytes that start at word ulWord of the element at the read position.
    void PeekBytes(uint32_t ulWord, uint8_t* pbOut, size_t stLength) const;
    // Changes one data byte of the element at the read position (the transmitter's repeat count).
    void PokeByte(uint32_t ulWord, size_t stByte, uint8_t ucValue);
    // Words in use from the read position to the write position.
    uint32_t UsedWords() const;
    // Moves the read position over ulWords words.
    void Advance(uint32_t ulWords);
    // Drops everything written so far (the reader's answer to a damaged element).
    void DropAll();

    // The busy mark of the writers: one atomic test-and-set; a writer that finds it taken sleeps
    // 30 ms and tries again.
    void LockBusy();
    void UnlockBusy();

    // Words of an element with nHeaderWords header words and usLength data bytes, without the 0
    // word.
    static uint32_t ElementWords(uint32_t ulHeaderWords, uint16_t usLength) {
        return ulHeaderWords + (usLength + 1u) / 2;
    }

private:
    uint32_t Wrap(uint32_t ulPos) const { return ulPos % SizeInWords(); }

    std::vector<uint16_t> _ausWords;
    std::atomic<uint32_t> _ulRead{0};
    std::atomic<uint32_t> _ulWrite{0};
    std::atomic_flag _bBusy = ATOMIC_FLAG_INIT;
};

// Holds a ring's busy mark for one scope.
class RingBusyGuard {
public:
    explicit RingBusyGuard(TelegramRing& ring) : _ring(ring) { _ring.LockBusy(); }
    ~RingBusyGuard() { _ring.UnlockBusy(); }
    RingBusyGuard(const RingBusyGuard&) = delete;
    RingBusyGuard& operator=(const RingBusyGuard&) = delete;

private:
    TelegramRing& _ring;
};
