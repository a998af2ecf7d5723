// The driver's console: numbered messages and free text, written to standard output byte for byte
// and flushed at once, so that the console and any reader of a redirected output see each line
// as it happens.
#pragma once

#include <cstdarg>

constexpr int kBusgateMessageCount = 34;

// The text of message n (a printf format with at most the arguments the table names); null for a
// number outside the table.
const char* BusgateMessageText(int n);

// Prints message n with its arguments.
void PrintMessage(int n, ...);
void PrintMessageV(int n, va_list args);

void ConsolePrintf(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
