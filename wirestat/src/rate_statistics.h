// Load statistics of one adapter, address, address pair or connection over a report period.
#pragma once

#include <cstdint>
#include <limits>

struct RateStatistics {
    double _dMax = 0;
    double _dMin = std::numeric_limits<double>::max();
    double _dSum = 0;
    double _dCount = 0;
    int32_t _lBytes = 0;  // bytes since the last one-second update, read as unsigned

    void Reset() { *this = RateStatistics(); }

    // Adds frame bytes to the second's counter; the counter wraps like the 32-bit count it is.
    void Count(uint32_t ulBytes) {
        _lBytes = static_cast<int32_t>(static_cast<uint32_t>(_lBytes) + ulBytes);
    }

    // Closes the second: its rate in Mbit/s (bits divided by 2^20) enters min, max, sum and
    // count, the counter starts again at 0. Returns the rate.
    double Update() {
        const double dRate = static_cast<uint32_t>(_lBytes) * 8.0 / 1048576.0;
        if (dRate > _dMax) _dMax = dRate;
        if (dRate < _dMin) _dMin = dRate;
        _dSum += dRate;
        _dCount += 1;
        _lBytes = 0;
        return dRate;
    }

    // A second that cannot be trusted (the capture failed in it) is left out of the statistics.
    void DiscardSecond() { _lBytes = 0; }

    double Average() const { return _dCount > 0 ? _dSum / _dCount : 0; }
    // Nothing was seen in the period: the report leaves the adapter out.
    // A period without a closed second counts as idle too, so its unset minimum is never shown.
    bool Idle() const { return _dCount == 0 || (_dMin <= 0 && _dMax <= 0 && _dSum <= 0); }
};
