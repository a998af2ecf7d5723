// Reading and assigning one field of the current record, by type; shared by the C API's f4
// functions and the converting copy.
#pragma once

#include <string>
#include <string_view>

#include "api_context.h"

namespace xbase {

inline Table& tableOf(const FIELD4* field) { return *field->data->table; }
inline const FieldDesc& descOf(const FIELD4* field) {
    return tableOf(field).fields()[field->index];
}
inline bool isMemoField(const FieldDesc& desc) {
    return (desc.type == 'M' || desc.type == 'G' || desc.type == 'P');
}

double fieldDouble(const FIELD4* field);
long fieldLong(const FIELD4* field);
// The field's value as text: memo text, a number without padding, other fields' bytes.
std::string fieldText(FIELD4* field);
// Stores text by the field's type: numbers are reformatted, memo text replaces the memo.
void assignText(FIELD4* field, std::string_view text);
int assignNumber(FIELD4* field, double value, long long whole, bool isWhole);

}  // namespace xbase
