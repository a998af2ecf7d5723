// Parses the xBase expression language of key and filter expressions: field names (optionally
// ALIAS->FIELD), quoted literals, numbers, .T./.F., STR, RECNO, DELETED, UPPER, DTOS, SUBSTR,
// TRIM/RTRIM, VAL, IIF, arithmetic, concatenation, comparisons, .NOT./!, .AND., .OR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expr_node.h"

namespace xbase {

struct ExprParseResult {
    int error = 0;        // 0 or one of the expression error codes (kErrCommaExpected ...)
    size_t position = 0;  // where in the text the error was found
    ExprNode root;
};

// alias is the table's name for ALIAS->FIELD references (compared without case).
ExprParseResult parseExpression(std::string_view text, const std::vector<FieldDesc>& fields,
                                std::string_view alias);

}  // namespace xbase
