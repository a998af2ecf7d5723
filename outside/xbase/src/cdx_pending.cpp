#include "cdx_pending.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xbase::cdx {
namespace {

constexpr size_t kHeadBytes = 16;

uint64_t bigEndian(const char* bytes) {
    uint64_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

void putBigEndian(uint64_t v, char* bytes) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(bytes, &v, sizeof v);
}

}  // namespace

void PendingEntries::add(std::string_view key, uint32_t recNo) {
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
    key = key.substr(0, keyLength_);
    // Bytes past the key length stay zero: every key of the tree has that length.
    char head[kHeadBytes] = {};
    size_t inHead = std::min(keyLength_, kHeadBytes);
    std::memcpy(head, key.data(), std::min(key.size(), inHead));
    if (key.size() < inHead) std::memset(head + key.size(), fill_, inHead - key.size());
    auto tail = static_cast<uint32_t>(run.items.size());
    run.items.push_back({bigEndian(head), bigEndian(head + 8), recNo, tail});
    if (keyLength_ > kHeadBytes) {
        size_t end = run.tails.size() + keyLength_ - kHeadBytes;
        if (key.size() > kHeadBytes) {
            run.tails.insert(run.tails.end(), key.begin() + kHeadBytes, key.end());
        }
        run.tails.resize(end, fill_);
    }
}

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
    if (!std::is_sorted(run.items.begin(), run.items.end(), order)) {
        std::sort(run.items.begin(), run.items.end(), order);
    }
}

PendingEntries::Reader PendingEntries::take(bool unique) {
    if (!runs_.empty()) sortLast();
    Reader reader(keyLength_, std::move(runs_), unique);
    runs_.clear();
    return reader;
}

PendingEntries::Reader::Reader(size_t keyLength, std::vector<Run> runs, bool unique)
    : keyLength_(keyLength), unique_(unique), runs_(std::move(runs)), at_(runs_.size(), 0),
      key_(std::max(keyLength, kHeadBytes), '\0') {
    for (size_t r = 0; r < runs_.size(); ++r) heap_.push_back(r);
    for (size_t i = heap_.size() / 2; i-- > 0;) siftDown(i);
}

bool PendingEntries::Reader::before(size_t runA, size_t runB) const {
    return less(keyLength_, runs_[runA], runs_[runA].items[at_[runA]], runs_[runB],
                runs_[runB].items[at_[runB]]);
}

void PendingEntries::Reader::siftDown(size_t at) {
    for (;;) {
        size_t smallest = at;
        for (size_t child = 2 * at + 1; child <= 2 * at + 2 && child < heap_.size(); ++child) {
            if (before(heap_[child], heap_[smallest])) smallest = child;
        }
        if (smallest == at) return;
        std::swap(heap_[at], heap_[smallest]);
        at = smallest;
    }
}

bool PendingEntries::Reader::next(std::string_view& key, uint32_t& recNo) {
    while (!heap_.empty()) {
        size_t r = heap_[0];
        const Run& run = runs_[r];
        const Item& item = run.items[at_[r]];
        size_t inHead = std::min(keyLength_, kHeadBytes);
        size_t inTail = keyLength_ - inHead;
        const char* tail = run.tails.data() + size_t{item.tail} * inTail;
        char head[kHeadBytes];
        putBigEndian(item.head, head);
        putBigEndian(item.next, head + 8);
        // A unique tree keeps the first record of a key: the others follow it directly.
        bool repeated = unique_ && started_ && std::memcmp(key_.data(), head, inHead) == 0 &&
                        std::memcmp(key_.data() + kHeadBytes, tail, inTail) == 0;
        if (!repeated) {
            std::memcpy(key_.data(), head, inHead);
            std::memcpy(key_.data() + kHeadBytes, tail, inTail);
            recNo = item.recNo;
        }
        if (++at_[r] == run.items.size()) {
            heap_[0] = heap_.back();
            heap_.pop_back();
        }
        if (!heap_.empty()) siftDown(0);
        if (!repeated) {
            started_ = true;
            key = std::string_view(key_).substr(0, keyLength_);
            return true;
        }
    }
    return false;
}

}  // namespace xbase::cdx
