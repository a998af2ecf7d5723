// The driver's console: numbered messages and free text, written to standard output byte for byte
// and flushed at once, so that the console and any reader of a redirected output see each line
// as it happens.
#pragma once

#include <cstdarg>
#include <cstddef>

constexpr int kBusgateMessageCount = 34;

// The text of message n (a printf format with at most the arguments the table names); null for a
// number outside the table.
const char* BusgateMessageText(int n);

// Prints message n with its arguments.
void PrintMessage(int n, ...);
void PrintMessageV(int n, va_list args);

// Console text; while a copy is set (the recorder while it records) the text goes there too.
void ConsolePrintf(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// Text for the console alone (the datalogger's lines: the recorder has their records).
void ConsoleShow(const char* pchText, size_t stLength);
// Where console text is copied to; null for nowhere. Any thread may print meanwhile.
using ConsoleCopy = void (*)(const char* pchText, size_t stLength);
void SetConsoleCopy(ConsoleCopy pfnCopy);
