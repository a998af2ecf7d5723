// Key and filter expressions of a table: parsed once, evaluated for the current record.
// Included by xbase_api.h.
#pragma once

struct DATA4;
struct EXPR4;
struct TAG4FILE;

// Parses expression against data's fields (tagFile is accepted for the classic call shape and may
// be null). Gives null and reports one of the expression errors (-400 ... -510) when it is not
// valid. Free the result with u4freeDefault.
[[nodiscard]] EXPR4* expr4parseLow(DATA4* data, const char* expression, TAG4FILE* tagFile);
// The value for the current record as text, NUL-terminated and valid until the next call on
// expr: character results as they are (with their trailing blanks), numbers as shortest decimal
// text, dates as YYYYMMDD, logicals as "T" or "F". Null for a null expr.
const char* expr4str(EXPR4* expr);
// Length of expr4str's result for a character expression; its text length otherwise.
int expr4len(EXPR4* expr);
// Result type letter: 'C', 'N', 'D' or 'L'.
int expr4type(const EXPR4* expr);
// Frees what the engine handed out for the caller to free: expressions from expr4parseLow.
void u4freeDefault(void* pointer);
