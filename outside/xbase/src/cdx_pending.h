// Entries held back for one tree until they land together. They are kept in runs of a fixed
// size, each sorted when it fills (while it is still in the processor's caches), and handed out
// merged in tree order: no buffer of all keys is ever copied or sorted as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "large_block.h"

namespace xbase::cdx {

class PendingEntries {
    // The first sixteen key bytes as two big-endian numbers settle most comparisons; the bytes
    // beyond them wait in the run's tails.
    struct Item {
        uint64_t head;
        uint64_t next;
        uint32_t recNo;
        uint32_t tail;  // index of the item's tail in its run
    };
    using Items = std::pmr::vector<Item>;
    struct Run {
        Items items{largeBlockResource()};
        std::pmr::vector<char> tails{largeBlockResource()};
        bool recordOrder = true;  // items arrived in ascending record numbers
    };
    // Items per run: one large block, which still sorts within the processor's caches.
    static constexpr size_t kRunItems = kLargeBlock / sizeof(Item);

public:
    PendingEntries(size_t keyLength, char fill) : keyLength_(keyLength), fill_(fill) {}

    bool empty() const { return runs_.empty(); }
    // key: at most keyLength bytes; a shorter key is padded with the fill byte.
    void add(std::string_view key, uint32_t recNo);

    // The entries in (key, record number) order, taken out of the store.
    class Reader {
    public:
        // False once every entry was handed out; key stays valid until the next call.
        bool next(std::string_view& key, uint32_t& recNo);

    private:
        friend class PendingEntries;
        Reader(size_t keyLength, std::vector<Run> runs, bool unique);

        // A run's next item, copied so that the merge compares without reaching into runs.
        struct Head {
            Item item;
            size_t run;
        };
        bool before(const Head& a, const Head& b) const;
        void siftDown(size_t at);

        size_t keyLength_;
        bool unique_;
        std::vector<Run> runs_;
        std::vector<size_t> at_;  // next item of each run
        std::vector<Head> heap_;  // runs with items left, the smallest next item on top
        std::string key_;
        bool started_ = false;
    };
    // unique: only the first record of each key is handed out.
    Reader take(bool unique);

private:
    static bool less(size_t keyLength, const Run& runA, const Item& a, const Run& runB,
                     const Item& b);
    void sortLast();
    void radixSort(Items& items);

    size_t keyLength_;
    char fill_;
    std::vector<Run> runs_;
    Items scratch_{largeBlockResource()};  // the other half of a run's sort
};

}  // namespace xbase::cdx
