#include "project/project.h"

#include <bit>
#include <cmath>

namespace nexa {

FVAL RecordForNumber(ValueFormat format, double value) {
    FVAL record{};
    auto asLong = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(value)));
    switch (format) {
        case ValueFormat::kFloat:
            record.ulCount = 2;
            record.atfPairs[0] = {NEXA_TAG_FLOAT,
                                  std::bit_cast<uint32_t>(static_cast<float>(value))};
            record.atfPairs[1] = {NEXA_TAG_LONG, asLong};
            break;
        case ValueFormat::kLong:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_LONG, asLong};
            break;
        case ValueFormat::kStatus:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_STATUS, asLong};
            break;
        case ValueFormat::kWord:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_WORD, asLong};
            break;
        case ValueFormat::kText:
            break;
    }
    return record;
}

}  // namespace nexa
