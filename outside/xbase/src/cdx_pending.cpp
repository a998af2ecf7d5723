/*
 * Collects (key, record number) entries in runs of kRunItems items, sorts each run when it fills
 * or when it is taken, and later merges the runs in a binary min-heap inside Reader. The first
 * sixteen key bytes of each entry become two big-endian 64-bit numbers, so most comparisons are
 * integer comparisons; any bytes past them sit in the run's tails array. A run is sorted by radix
 * sort when the whole key fits those sixteen bytes and records arrived in rising order, and by
 * std::sort with less otherwise. take moves every run into a Reader and empties the store.
 * Reader::next then yields entries in (key, record number) order, skipping repeated keys when
 * unique.
 */
#include "cdx_pending.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "byte_order.h"
#include "cdx_layout.h"

namespace xbase::cdx {
namespace {

constexpr size_t kHeadBytes = 16;

}  // namespace

void PendingEntries::add(std::string_view key, uint32_t recNo) {
    // A new run starts when there is none or the last one is full; a full run is sorted at that
    // moment.
    if (runs_.empty() || runs_.back().items.size() == kRunItems) {
        if (!runs_.empty()) sortLast();
        runs_.emplace_back();
        // A small batch stays in a small first run; a run after a full one is likely to fill.
        if (runs_.size() > 1) {
            runs_.back().items.reserve(kRunItems);
            if (keyLength_ > kHeadBytes) {
                runs_.back().tails.reserve(kRunItems * (keyLength_ - kHeadBytes));
            }
        }
    }
    Run& run = runs_.back();
    // A key longer than keyLength is cut.
    key = key.substr(0, keyLength_);
    // Bytes past the key length stay zero: every key of the tree has that length.
    uint8_t head[kHeadBytes] = {};
    size_t inHead = std::min(keyLength_, kHeadBytes);
    // The empty check avoids memcpy from the data pointer of an empty view.
    if (!key.empty()) std::memcpy(head, key.data(), std::min(key.size(), inHead));
    // Example: keyLength 10 and key "AB" give "AB", then 8 fill bytes, then 6 zero bytes.
    if (key.size() < inHead) std::memset(head + key.size(), fill_, inHead - key.size());
    // Each item adds exactly keyLength − 16 tail bytes, so its tail sits at tail × that size. The
    // index keeps this link after sorting reorders the items.
    auto tail = static_cast<uint32_t>(run.items.size());
    // An equal or lower record number also clears recordOrder.
    if (!run.items.empty() && recNo <= run.items.back().recNo) run.recordOrder = false;
    run.items.push_back({Be64::load(head, 0), Be64::load(head, 8), recNo, tail});
    if (keyLength_ > kHeadBytes) {
        // end is computed before the insert, so resize pads this key's tail with fill up to its
        // full size. Example: keyLength 20 and an 18-byte key insert 2 bytes, then add 2 fill
        // bytes.
        size_t end = run.tails.size() + keyLength_ - kHeadBytes;
        if (key.size() > kHeadBytes) {
            run.tails.insert(run.tails.end(), key.begin() + kHeadBytes, key.end());
        }
        run.tails.resize(end, fill_);
    }
}

// Comparing the big-endian numbers orders keys as memcmp would on their bytes. The tails come
// next, then the record number.
bool PendingEntries::less(size_t keyLength, const Run& runA, const Item& a, const Run& runB,
                          const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    if (keyLength > kHeadBytes) {
        size_t n = keyLength - kHeadBytes;
        int c = std::memcmp(runA.tails.data() + size_t{a.tail} * n,
                            runB.tails.data() + size_t{b.tail} * n, n);
        if (c != 0) return c < 0;
    }
    return a.recNo < b.recNo;
}

void PendingEntries::sortLast() {
    Run& run = runs_.back();
    auto order = [&](const Item& a, const Item& b) { return less(keyLength_, run, a, run, b); };
    // Keys of ascending fields arrive in order and stay as they are.
    if (std::is_sorted(run.items.begin(), run.items.end(), order)) return;
    // Radix sort compares only head bytes and relies on stability for record order. It is used
    // only when the whole key is in the head and the records rose on arrival. Example: records 3,
    // 5, 9 under one key stay 3, 5, 9.
    if (keyLength_ <= kHeadBytes && run.recordOrder) {
        radixSort(run.items);
    } else {
        std::sort(run.items.begin(), run.items.end(), order);
    }
}

// Least significant key byte first: stable, so equal keys keep their arrival order, which is
// record order. A byte that is the same in every item takes no pass.
void PendingEntries::radixSort(Items& items) {
    constexpr size_t kBytes = 2 * sizeof(uint64_t);
    // Byte b counts from the most significant byte: bytes 0–7 come from head, 8–15 from next.
    auto byteOf = [](const Item& item, size_t b) {
        uint64_t half = b < 8 ? item.head : item.next;
        return static_cast<uint8_t>(half >> (56 - 8 * (b % 8)));
    };
    // One histogram per byte position, all filled in a single pass.
    std::vector<std::array<uint32_t, 256>> counts(kBytes);
    for (const Item& item : items) {
        for (size_t b = 0; b < kBytes; ++b) ++counts[b][byteOf(item, b)];
    }
    scratch_.resize(items.size());
    Item* from = items.data();
    Item* to = scratch_.data();
    for (size_t b = kBytes; b-- > 0;) {
        std::array<uint32_t, 256>& count = counts[b];
        // If the first item's byte value accounts for every item, all items share that byte, and
        // the pass is skipped.
        if (count[byteOf(*from, b)] == items.size()) continue;
        uint32_t start = 0;
        // An exclusive prefix sum turns counts into start positions. Example: counts 2, 0, 3
        // become 0, 2, 2.
        for (uint32_t& c : count) start += std::exchange(c, start);
        for (const Item* item = from; item != from + items.size(); ++item) {
            to[count[byteOf(*item, b)]++] = *item;
        }
        // After an odd number of passes the data sits in scratch_, hence the copy back below.
        std::swap(from, to);
    }
    if (from != items.data()) std::copy(from, from + items.size(), items.data());
}

PendingEntries::Reader PendingEntries::take(bool unique) {
    // Full runs were sorted when they filled; only the last may be unsorted.
    if (!runs_.empty()) sortLast();
    Reader reader(keyLength_, std::move(runs_), unique);
    runs_.clear();
    scratch_.clear();
    // The merge needs no scratch space, so its memory is asked to be released.
    scratch_.shrink_to_fit();
    return reader;
}

PendingEntries::Reader::Reader(size_t keyLength, std::vector<Run> runs, bool unique)
    : keyLength_(keyLength),
      unique_(unique),
      runs_(std::move(runs)),
      at_(runs_.size(), 0),
      key_(std::max(keyLength, kHeadBytes), '\0') {
    // Every run has an item, because add pushes one right after creating a run, so front() is
    // valid. The bottom-up sift then builds the heap.
    for (size_t r = 0; r < runs_.size(); ++r) heap_.push_back({runs_[r].items.front(), r});
    for (size_t i = heap_.size() / 2; i-- > 0;) siftDown(i);
}

bool PendingEntries::Reader::before(const Head& a, const Head& b) const {
    return less(keyLength_, runs_[a.run], a.item, runs_[b.run], b.item);
}

void PendingEntries::Reader::siftDown(size_t at) {
    Head moving = heap_[at];
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= heap_.size()) break;
        // Takes the smaller child; the moving head goes down until no child is before it.
        if (child + 1 < heap_.size() && before(heap_[child + 1], heap_[child])) ++child;
        if (!before(heap_[child], moving)) break;
        heap_[at] = heap_[child];
        at = child;
    }
    heap_[at] = moving;
}

bool PendingEntries::Reader::next(std::string_view& key, uint32_t& recNo) {
    // The head holds the first min(keyLength, 16) bytes; the rest are in tails.
    const size_t inHead = std::min(keyLength_, kHeadBytes);
    const size_t inTail = keyLength_ - inHead;
    while (!heap_.empty()) {
        Head& top = heap_[0];
        const Run& run = runs_[top.run];
        const char* tail = run.tails.data() + size_t{top.item.tail} * inTail;
        uint8_t head[kHeadBytes];
        Be64::store(head, 0, top.item.head);
        Be64::store(head, 8, top.item.next);
        // A unique tree keeps the first record of a key: the others follow it directly.
        // (Short keys have no tails to compare or copy: their tail pointer may be null.)
        bool repeated = unique_ && started_ && std::memcmp(key_.data(), head, inHead) == 0 &&
                        (inTail == 0 || std::memcmp(key_.data() + kHeadBytes, tail, inTail) == 0);
        // For a repeated key, key_ and recNo are left as they are and the entry is skipped.
        if (!repeated) {
            std::memcpy(key_.data(), head, inHead);
            if (inTail > 0) std::memcpy(key_.data() + kHeadBytes, tail, inTail);
            recNo = top.item.recNo;
        }
        // Advances this run. When the run is used up, the heap's last head takes the top and the
        // heap shrinks.
        if (++at_[top.run] < run.items.size()) {
            top.item = run.items[at_[top.run]];
        } else {
            top = heap_.back();
            heap_.pop_back();
        }
        // Restores heap order after the top changed.
        if (!heap_.empty()) siftDown(0);
        if (!repeated) {
            started_ = true;
            // key_ is at least 16 bytes so both head stores fit, and the view is cut to keyLength.
            key = std::string_view(key_).substr(0, keyLength_);
            return true;
        }
    }
    return false;
}

}  // namespace xbase::cdx
