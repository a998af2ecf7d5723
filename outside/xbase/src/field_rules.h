// Which field definitions a new table accepts.
#pragma once

#include <string>
#include <vector>

#include "dbf_layout.h"
#include "xbase/xbase_api.h"

namespace xbase {

struct FieldCheck {
    int error = 0;  // kErrFieldName, kErrFieldType or kErrRecordLength
    std::string what;
};

// Turns a FIELD4INFO list into descriptors: names upper-cased and unique, types C N F D L M,
// widths within their type's limits (D 8, L 1, M 10 whatever was asked), at most 64 KiB a record.
FieldCheck checkFields(const FIELD4INFO* infos, std::vector<FieldDesc>& fields);
// One field's name and type, for Field4info::add.
FieldCheck checkField(const char* name, char type, int len, int dec, FieldDesc& field);

}  // namespace xbase
