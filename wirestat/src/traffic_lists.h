// The adapter's lists of tracked traffic: one entry per address, address pair or connection seen
// in the current period, each with its load statistics.
#pragma once

#include <cstdint>
#include <memory>

#include "connection_key.h"
#include "kr/HybridList.h"
#include "rate_statistics.h"

// The statistics live inside the element, so one pool block holds key, link and statistics.
template <typename K>
struct RateEntry : HybridListElement<K> {
    RateStatistics _stats;
};

template <typename K, typename TOrder = HybridKeyOrder<K>>
class RateList : public HybridList<K, RateEntry<K>, TOrder> {
public:
    RateList() : HybridList<K, RateEntry<K>, TOrder>(true, SortMode::AscendingAfterEqual) {}

    // The entry of key, created when it is missing; the pool raises its errors through KrThrow.
    RateStatistics& Lookup(const K& key) {
        RateEntry<K>* pEntry = this->Find(key);
        if (pEntry == nullptr) {
            std::unique_ptr<RateEntry<K>> pNew(new RateEntry<K>);
            pNew->_key = key;
            this->Insert(pNew.get());
            pEntry = pNew.release();
        }
        return pEntry->_stats;
    }

    template <typename TVisit>
    void ForEach(TVisit visit) {
        for (RateEntry<K>* p = this->GetHead(); p != nullptr; p = this->GetNext(p)) {
            visit(p->_key, p->_stats);
        }
    }
};

using AddressList = RateList<IpAddress>;
using AddressPairList = RateList<int64_t>;
using ConnectionList = RateList<ConnectionKey, ConnectionKeyOrder>;
