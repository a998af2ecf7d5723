// A parsed key or filter expression: a tree of typed nodes that the evaluator walks for a record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbf_layout.h"

namespace xbase {

enum class ExprType : char { kCharacter = 'C', kNumeric = 'N', kDate = 'D', kLogical = 'L' };

// One result: text for character values, number for numbers and dates (julian day, 0 = empty),
// logical for logicals.
struct ExprValue {
    ExprType type = ExprType::kCharacter;
    std::string text;
    double number = 0;
    bool logical = false;
};

enum class ExprOp : uint8_t {
    kLiteral,
    kField,
    kRecNo,
    kDeleted,
    kNot,
    kAnd,
    kOr,
    kEqual,       // '=': character comparison up to the right operand's length
    kExactEqual,  // '=='
    kNotEqual,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kContained,  // '$'
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kNegate,
    kStr,
    kUpper,
    kDtos,
    kSubstr,
    kTrim,
    kVal,
    kIif,
};

struct ExprNode {
    ExprOp op = ExprOp::kLiteral;
    ExprType type = ExprType::kCharacter;
    ExprValue literal;  // kLiteral
    size_t field = 0;   // kField: index in the table's fields
    std::vector<ExprNode> args;
};

// What an expression is evaluated against: the record's bytes (byte 0 the deletion mark), the
// table's fields and the record number.
struct RecordView {
    std::span<const char> record;
    const std::vector<FieldDesc>& fields;
    uint32_t recNo;
};

}  // namespace xbase
