// The byte form of field contents in a document: plain ASCII that carries any byte.
//
// "=" followed by two upper-case hexadecimal digits stands for the bytes 0x00-0x1F (except the
// line feed), "=", "<", "&" and 0x7F-0xFF; every other byte stands for itself. The form needs no
// XML escaping and survives any XML parser, since carriage returns are never written as they are.
#pragma once

#include <string_view>

// The byte form of the bytes. The result lives in a buffer of this thread that the next call
// reuses.
std::string_view QuoteBytes(std::string_view bytes);

// Writes the byte form of the bytes at pchOut, which has room for 3 × bytes.size() characters;
// gives the end of what was written.
char* QuoteBytesInto(std::string_view bytes, char* pchOut);

// The bytes that the text stands for. Each "=" with two hexadecimal digits (either case) after
// it gives one byte; any other "=" is copied as it stands. The result lives in a buffer of this
// thread that the next call reuses.
std::string_view UnquoteBytes(std::string_view text);
