// Evaluates a parsed expression for one record, and the date helpers keys share.
#pragma once

#include <string>
#include <string_view>

#include "expr_node.h"

namespace xbase {

ExprValue evaluate(const ExprNode& node, const RecordView& record);
// The same results without building values, for the keys and filters of every record written:
// a character expression's text appended to out, a numeric or date expression's number (a
// date's julian day), a logical expression's truth.
void appendText(const ExprNode& node, const RecordView& record, std::string& out);
double evaluateNumber(const ExprNode& node, const RecordView& record);
bool evaluateLogical(const ExprNode& node, const RecordView& record);

// Julian day number of a "YYYYMMDD" text; 0 for a blank or unreadable date.
double julianDay(std::string_view yyyymmdd);
// "YYYYMMDD" of a julian day number; 8 blanks for 0.
std::string dateText(double julian);

}  // namespace xbase
