// Evaluates a parsed expression for one record, and the date helpers keys share.
#pragma once

#include <string>
#include <string_view>

#include "expr_node.h"

namespace xbase {

ExprValue evaluate(const ExprNode& node, const RecordView& record);

// Julian day number of a "YYYYMMDD" text; 0 for a blank or unreadable date.
double julianDay(std::string_view yyyymmdd);
// "YYYYMMDD" of a julian day number; 8 blanks for 0.
std::string dateText(double julian);

}  // namespace xbase
