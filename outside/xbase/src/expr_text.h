// The text form of expression values that expr4str hands out and d4seek takes back.
#pragma once

#include <string>

#include "expr_node.h"

namespace xbase {

std::string valueText(const ExprValue& value);

}  // namespace xbase
