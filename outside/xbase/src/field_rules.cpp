// Checks of field definitions for new tables.
#include "field_rules.h"

#include <cctype>

namespace xbase {

FieldCheck checkField(const char* name, char type, int len, int dec, FieldDesc& field) {
    std::string upper = name ? name : "";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool nameOk = !upper.empty() && upper.size() <= kMaxFieldNameLength &&
                  std::isalpha(static_cast<unsigned char>(upper[0]));
    for (char c : upper)
        nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!nameOk) return {kErrFieldName, upper};
    type = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
    bool ok = true;
    switch (type) {
        case 'C':
            ok = len >= 1 && len <= 254 && dec == 0;
            break;
        case 'N':
        case 'F':
            // For N and F the width is 1 to 20, and nonzero decimals need two more places in the
            // width: one for the point and at least one for a digit before it. A width of 5 allows
            // up to 3 decimals, as in "9.999".
            ok = len >= 1 && len <= 20 && dec >= 0 && (dec == 0 || dec <= len - 2);
            break;
        case 'D':
            // D, L and M take their fixed width and zero decimals whatever was asked, so ok stays
            // true for them.
            len = 8, dec = 0;
            break;
        case 'L':
            len = 1, dec = 0;
            break;
        case 'M':
            len = 10, dec = 0;
            break;
        default:
            return {kErrFieldType, upper + " " + std::string(1, type)};
    }
    if (!ok)
        return {kErrFieldType, upper + " width " + std::to_string(len) + "." + std::to_string(dec)};
    field = FieldDesc{upper, type, static_cast<uint32_t>(len), static_cast<uint8_t>(dec), 0, 0};
    return {};
}

// Every check runs on the upper-cased names. On an error, fields keeps the descriptors accepted
// before the failing one.
FieldCheck checkFields(const FIELD4INFO* infos, std::vector<FieldDesc>& fields) {
    fields.clear();
    // The record width starts at 1 because each record has one byte that belongs to no field.
    size_t width = 1;
    // The list ends at an entry whose name is null, or at once when infos itself is null.
    for (const FIELD4INFO* info = infos; info != nullptr && info->name != nullptr; ++info) {
        FieldDesc field;
        FieldCheck check =
            checkField(info->name, static_cast<char>(info->type), info->len, info->dec, field);
        if (check.error != 0) return check;
        for (const FieldDesc& other : fields) {
            // Names are compared after upper-casing, so "amt" and "AMT" clash.
            if (other.name == field.name) return {kErrFieldName, field.name + " twice"};
        }
        width += field.length;
        fields.push_back(std::move(field));
    }
    if (fields.empty()) return {kErrFieldName, "no fields"};
    // The header, one descriptor per field and one more byte must fit in a 16-bit size. Too many
    // fields is reported before a record that is too wide.
    if (fields.size() > (UINT16_MAX - kDbfHeaderSize - 1) / kDbfDescriptorSize) {
        return {kErrRecordLength, std::to_string(fields.size()) + " fields"};
    }
    if (width > kMaxRecordLength) return {kErrRecordLength, std::to_string(width)};
    return {};
}

}  // namespace xbase
