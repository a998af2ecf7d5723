// Readable run-time type names, the type texts of memory watchers.
#pragma once

#include <typeinfo>

#include "kr/KrFixString.h"

// The demangled name of the type ("KrMemArray<int>"), the compiler's own name when it cannot be
// demangled; cut to 255 characters.
KrFixString<255> KrTypeName(const std::type_info& type);
