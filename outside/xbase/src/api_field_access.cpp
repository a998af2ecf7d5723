// Typed reading and assigning of fields.
#include "api_field_access.h"

#include <bit>
#include <cmath>

#include "api_guard.h"
#include "byte_order.h"
#include "field_codec.h"

namespace xbase {
namespace {

std::string_view rawBytes(const FIELD4* field) { return {field->bytes, field->length}; }
std::span<char> fieldSpan(const FIELD4* field) { return {field->bytes, field->length}; }

bool vfpBinary(const FIELD4* field) { return field->binary; }

// Removes spaces at both ends; "  12 " gives "12", and an all-blank text gives empty.
std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int reportOverflow(FIELD4* field) {
    return contextOf(field->data)
        .report(kErrParameter, tableOf(field).dbfPath().string(),
                "value does not fit field " + descOf(field).name);
}

}  // namespace

// VFP binary fields are read as little-endian values. 'B' is an IEEE double, 'Y' an integer in
// ten-thousandths (123400 reads as 12.34), and 'I' a signed 32-bit integer. Other binary layouts
// read as 0.
double fieldDouble(const FIELD4* field) {
    std::string_view bytes = rawBytes(field);
    if (vfpBinary(field)) {
        const FieldDesc& desc = descOf(field);
        if (desc.type == 'B' && desc.length == 8) {
            return std::bit_cast<double>(Le64::load(bytes, 0));
        }
        if (desc.type == 'Y' && desc.length == 8)
            return static_cast<double>(static_cast<int64_t>(Le64::load(bytes, 0))) / 10000.0;
        if (desc.type == 'I' && desc.length == 4) {
            return static_cast<double>(static_cast<int32_t>(Le32::load(bytes, 0)));
        }
        return 0.0;
    }
    return parseDouble(bytes);
}

// Binary values are rounded toward zero. NaN, infinities and magnitudes of 9.2e18 or more give 0
// instead of an out-of-range conversion.
long fieldLong(const FIELD4* field) {
    if (vfpBinary(field)) {
        double value = fieldDouble(field);
        return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<long>(value) : 0;
    }
    return parseLong(rawBytes(field));
}

std::string fieldText(FIELD4* field) {
    const FieldDesc& desc = descOf(field);
    if (isMemoField(desc)) {
        std::string* text = nullptr;
        tableOf(field).memo(field->index, text);
        return *text;
    }
    if (vfpBinary(field)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", desc.type == 'I' ? 0 : 4, fieldDouble(field));
        return buf;
    }
    if (desc.type == 'N' || desc.type == 'F') return std::string(trimmed(rawBytes(field)));
    return std::string(rawBytes(field));
}

// The record is flagged as changed before the value is stored, including when the value then fails
// to fit. Memo fields receive the number as decimal text. Currency is stored times 10000 and
// rounded, so 12.34 stores 123400.
int assignNumber(FIELD4* field, double value, long long whole, bool isWhole) {
    const FieldDesc& desc = descOf(field);
    Table& table = tableOf(field);
    std::span<char> out = fieldSpan(field);
    table.markChanged(true);
    if (isMemoField(desc)) {
        std::string text = isWhole ? std::to_string(whole) : std::to_string(value);
        return table.setMemo(field->index, text);
    }
    if (vfpBinary(field)) {
        if (desc.type == 'B' && desc.length == 8) {
            Le64::store(out, 0, std::bit_cast<uint64_t>(value));
        } else if (desc.type == 'I' && desc.length == 4) {
            double v = isWhole ? static_cast<double>(whole) : std::round(value);
            // The test is written in negated form so that NaN fails it too; a value outside the
            // int32 range is reported instead of being stored.
            if (!(v >= INT32_MIN && v <= INT32_MAX)) return reportOverflow(field);
            Le32::store(out, 0, static_cast<uint32_t>(static_cast<int32_t>(v)));
        } else if (desc.type == 'Y' && desc.length == 8) {
            Le64::store(out, 0, static_cast<uint64_t>(std::llround(value * 10000.0)));
        }
        return kSuccess;
    }
    int decimals = desc.type == 'N' || desc.type == 'F' ? desc.decimals : 0;
    // Text fields also get the number formatted with 0 decimals; a value that does not fit the
    // width is reported.
    bool fits = isWhole ? formatLong(whole, decimals, out) : formatDouble(value, decimals, out);
    return fits ? kSuccess : reportOverflow(field);
}

void assignText(FIELD4* field, std::string_view text) {
    const FieldDesc& desc = descOf(field);
    Table& table = tableOf(field);
    table.markChanged(true);
    if (isMemoField(desc)) {
        table.setMemo(field->index, text);
        return;
    }
    std::span<char> out = fieldSpan(field);
    if (desc.type == 'N' || desc.type == 'F') {
        // Blank text clears a numeric field to all spaces. A formatting failure is reported only
        // when it has left the field filled with the '*' overflow mark.
        if (trimmed(text).empty()) {
            std::fill(out.begin(), out.end(), ' ');
        } else if (!formatDecimalText(text, desc.decimals, out) && out.front() == '*') {
            reportOverflow(field);
        }
        return;
    }
    // Text given to a binary number field is parsed as a double and stored as that number.
    if (vfpBinary(field)) {
        assignNumber(field, parseDouble(text), 0, false);
        return;
    }
    storeText(text, out);
}

}  // namespace xbase
