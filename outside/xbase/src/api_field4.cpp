// C API: fields of the current record.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "api_field_access.h"
#include "api_guard.h"
#include "field_codec.h"

using namespace xbase;

namespace {

bool usable(const FIELD4* field) { return field != nullptr && field->data->table != nullptr; }

}  // namespace

// Field names are compared case-insensitively, and the first match wins. The number returned is
// 1-based, so "NAME" as the second field gives 2. Nothing is reported when no field matches.
int d4fieldNumber(DATA4* data, const char* name) {
    if (data == nullptr || data->table == nullptr || name == nullptr) return kErrNullParameter;
    const auto& fields = data->table->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (strcasecmp(fields[i].name.c_str(), name) == 0) return static_cast<int>(i + 1);
    }
    return kErrFieldName;
}

// The lookup itself reports nothing; the unknown name is reported here, with a null name shown as
// empty text.
FIELD4* d4field(DATA4* data, const char* name) {
    int number = d4fieldNumber(data, name);
    if (number > 0) return &data->fields[static_cast<size_t>(number - 1)];
    if (data != nullptr && data->table != nullptr) {
        guarded(codeOf(data), 0, [&] {
            return contextOf(data).report(kErrFieldName, data->fileName, name ? name : "");
        });
    }
    return nullptr;
}

// j is 1-based; 0, negatives and values past the field count are reported as parameter errors.
FIELD4* d4fieldJ(DATA4* data, short j) {
    if (data == nullptr || data->table == nullptr) return nullptr;
    if (j >= 1 && static_cast<size_t>(j) <= data->fields.size()) {
        return &data->fields[static_cast<size_t>(j - 1)];
    }
    guarded(codeOf(data), 0, [&] {
        return contextOf(data).report(kErrParameter, data->fileName,
                                      "field number " + std::to_string(j));
    });
    return nullptr;
}

const char* f4name(const FIELD4* field) {
    return usable(field) ? descOf(field).name.c_str() : nullptr;
}

int f4type(const FIELD4* field) { return usable(field) ? descOf(field).type : 0; }

unsigned f4len(const FIELD4* field) { return usable(field) ? descOf(field).length : 0; }

int f4decimals(const FIELD4* field) { return usable(field) ? descOf(field).decimals : 0; }

// Points straight into the record buffer, so the bytes change whenever the record moves.
char* f4ptr(const FIELD4* field) { return field != nullptr ? field->bytes : nullptr; }

long f4long(const FIELD4* field) { return usable(field) ? fieldLong(field) : 0; }

double f4double(const FIELD4* field) { return usable(field) ? fieldDouble(field) : 0.0; }

// Copies at most size-1 bytes and always terminates. A 10-byte field with size 5 copies 4 bytes
// and returns 4. Memo fields are copied from their loaded text.
unsigned f4ncpy(FIELD4* field, char* to, unsigned size) {
    if (!usable(field) || to == nullptr || size == 0) return 0;
    unsigned length = f4memoLen(field);
    unsigned n = std::min(length, size - 1);
    std::memcpy(to, f4memoPtr(field), n);
    to[n] = '\0';
    return n;
}

void f4assign(FIELD4* field, const char* text) {
    if (usable(field) && text != nullptr) f4assignN(field, text, std::strlen(text));
}

// A null text is accepted only together with length 0, which stores empty text.
void f4assignN(FIELD4* field, const char* text, unsigned length) {
    if (!usable(field) || (text == nullptr && length != 0)) return;
    guarded(codeOf(field), 0, [&] {
        assignText(field, std::string_view(text, length));
        return 0;
    });
}

int f4assignLong(FIELD4* field, long value) {
    if (!usable(field)) return kErrNullParameter;
    return guarded(codeOf(field), kErrUnexpectedResult,
                   [&] { return assignNumber(field, 0.0, value, true); });
}

int f4assignDouble(FIELD4* field, double value) {
    if (!usable(field)) return kErrNullParameter;
    return guarded(codeOf(field), kErrUnexpectedResult,
                   [&] { return assignNumber(field, value, 0, false); });
}

// When type, length, decimals and table version all match and the target is not a memo, the raw
// bytes are copied. Otherwise the value passes through text and is reformatted by the target's
// type.
void f4assignField(FIELD4* to, const FIELD4* from) {
    if (!usable(to) || !usable(from)) return;
    guarded(codeOf(to), 0, [&] {
        const FieldDesc& target = descOf(to);
        const FieldDesc& source = descOf(from);
        FIELD4* src = const_cast<FIELD4*>(from);  // reading a memo may load it into its cache
        if (target.type == source.type && target.length == source.length &&
            target.decimals == source.decimals && !isMemoField(target) &&
            tableOf(to).header().version == tableOf(from).header().version) {
            std::span<char> out = tableOf(to).fieldBytes(to->index);
            std::memcpy(out.data(), f4ptr(from), out.size());
            tableOf(to).markChanged(true);
            return 0;
        }
        std::string text = fieldText(src);
        // Only the first non-blank character decides a logical value: T, t, Y or y give 'T', F, f,
        // N or n give 'F', and anything else gives blank. The extra test on c is needed because
        // strchr also matches the terminating NUL.
        if (target.type == 'L' && source.type != 'L') {
            size_t first = text.find_first_not_of(' ');
            char c = first == std::string::npos ? ' ' : text[first];
            text.assign(1, std::strchr("TtYy", c) && c   ? 'T'
                           : std::strchr("FfNn", c) && c ? 'F'
                                                         : ' ');
        }
        // Fixed-width text carries trailing padding, which a memo target should not keep.
        if (isMemoField(target) && !isMemoField(source)) {
            text.erase(text.find_last_not_of(' ') + 1);
        }
        assignText(to, text);
        return 0;
    });
}

// A nullable field's null bit is numbered by how many nullable fields come before it. The third
// nullable field uses bit 2, which is cleared with the mask ~4 in byte 0. That bit is cleared in
// every field of type '0'.
void f4assignNotNull(FIELD4* field) {
    if (!usable(field) || (descOf(field).flags & kFieldFlagNullable) == 0) return;
    const auto& fields = tableOf(field).fields();
    size_t bit = 0;
    for (size_t i = 0; i < field->index; ++i) {
        if (fields[i].flags & kFieldFlagNullable) ++bit;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].type != '0') continue;
        std::span<char> flags = tableOf(field).fieldBytes(i);
        if (bit / 8 < flags.size()) {
            flags[bit / 8] = static_cast<char>(flags[bit / 8] & ~(1 << (bit % 8)));
            tableOf(field).markChanged(true);
        }
    }
}

// A non-memo field's length is its declared width. A memo's length is that of its loaded text, and
// 0 when loading fails.
unsigned f4memoLen(FIELD4* field) {
    if (!usable(field)) return 0;
    if (!isMemoField(descOf(field))) return descOf(field).length;
    std::string* text = nullptr;
    guarded(codeOf(field), 0, [&] { return tableOf(field).memo(field->index, text); });
    return text ? static_cast<unsigned>(text->size()) : 0;
}

char* f4memoPtr(FIELD4* field) {
    if (!usable(field)) return nullptr;
    if (!isMemoField(descOf(field))) return f4ptr(field);
    std::string* text = nullptr;
    guarded(codeOf(field), 0, [&] { return tableOf(field).memo(field->index, text); });
    return text ? text->data() : nullptr;
}

// A non-memo value is copied into the table's scratch string so that it is NUL-terminated. The
// next call on any field of the same table overwrites it.
const char* f4memoStr(FIELD4* field) {
    if (!usable(field)) return nullptr;
    if (isMemoField(descOf(field))) return f4memoPtr(field);
    return guarded(codeOf(field), static_cast<const char*>(nullptr), [&] {
        field->data->scratch.assign(f4ptr(field), descOf(field).length);
        return field->data->scratch.c_str();
    });
}

int f4memoAssignN(FIELD4* field, const char* text, unsigned length) {
    if (!usable(field) || (text == nullptr && length != 0)) return kErrNullParameter;
    return guarded(codeOf(field), kErrUnexpectedResult, [&] {
        assignText(field, std::string_view(text ? text : "", length));
        return kSuccess;
    });
}

// Grows the memo with NUL bytes or cuts it to length, then marks the memo as changed.
int f4memoSetLen(FIELD4* field, unsigned length) {
    if (!usable(field)) return kErrNullParameter;
    if (!isMemoField(descOf(field))) return kErrParameter;
    return guarded(codeOf(field), kErrUnexpectedResult, [&] {
        std::string* text = nullptr;
        tableOf(field).memo(field->index, text);
        text->resize(length, '\0');
        tableOf(field).memoChanged(field->index);
        return kSuccess;
    });
}

// A memo changed through its pointer is flagged per field. Other fields are changed in place, so
// only the record is flagged.
void f4memoChanged(FIELD4* field) {
    if (!usable(field)) return;
    if (isMemoField(descOf(field))) {
        tableOf(field).memoChanged(field->index);
    } else {
        d4changed(field->data, 1);  // the bytes were changed in the record itself
    }
}
