// KrString: the library's string, whose buffers come from the granularity pool.
#pragma once

#include <cstddef>

class KrGranularity;

// The text lives in one pool block of the smallest size class that holds length + 1 bytes
// (8, 16, ... 1,024 bytes, then 4 KiB, 16 KiB, ... 16 MiB). A string that never held text has no
// block and reads as "". Writes keep the block while it is large enough and otherwise move the
// text to a block of the class that fits, returning the old one to its pool. Texts longer than
// 16,777,215 characters cannot be stored (raised through KrThrow).
//
// A KrString is not shared between threads without the caller's lock; the pool serialises
// allocation itself.
class KrString {
public:
    KrString() = default;
    KrString(const char* psz);  // NOLINT(google-explicit-constructor): null gives ""
    KrString(const KrString& other);
    KrString(KrString&& other) noexcept;
    explicit KrString(int nValue);
    ~KrString();

    // Formatted text of one value (printf rules; "%I64d" prints a 64-bit number). The format must
    // match the value's type as passed (long and unsigned long are 64-bit here: "%ld", "%lu").
    // A format text longer than 896 characters gives "*KrString: Format string too long*"; the
    // result is cut to 1,023 characters.
    KrString(const char* pszFormat, unsigned char uchValue);
    KrString(const char* pszFormat, short sValue);
    KrString(const char* pszFormat, unsigned short usValue);
    KrString(const char* pszFormat, int nValue);
    KrString(const char* pszFormat, unsigned int uValue);
    KrString(const char* pszFormat, long lValue);
    KrString(const char* pszFormat, unsigned long ulValue);
    KrString(const char* pszFormat, const char* pszValue, long lValue);

    KrString& operator=(const KrString& other);
    KrString& operator=(KrString&& other) noexcept;
    KrString& operator=(const char* psz);
    KrString& operator+=(const char* psz);

    operator const char*() const { return _psz != nullptr ? _psz : ""; }
    const char* GetCharPtr() const { return *this; }
    int GetLength() const;
    bool IsEmpty() const { return _psz == nullptr || _psz[0] == '\0'; }
    bool IsNotEmpty() const { return !IsEmpty(); }

    // Substring of nCount characters from nPos. A position outside the text gives ""; a negative
    // count or one beyond the end takes the rest of the text.
    KrString Mid(int nPos, int nCount) const;
    // The first nCount characters (all of them when nCount is larger; "" when it is negative).
    KrString Left(int nCount) const;

    // Appends the path separator "/" unless the text is empty or already ends with it.
    KrString& AppendBackslashIfNotThere();
    // Removes leading and trailing blanks, tabs, carriage returns and line feeds.
    KrString& AllTrim();
    // Converts the letters a-z to upper case; other bytes stay as they are.
    KrString& ToUpper();
    // Removes every occurrence of pszText, scanning from the left; "" or null removes nothing.
    KrString& Remove(const char* pszText);
    // Returns the text before the first character that is in pszDelimiters and takes that text
    // and the delimiter off this string. Without a delimiter in the text, ExtractToken returns the
    // whole text and leaves this string empty, while ExtractTokenStrict returns "" and leaves this
    // string unchanged.
    KrString ExtractToken(const char* pszDelimiters);
    KrString ExtractTokenStrict(const char* pszDelimiters);

    // The pool the block came from; null when the string has no block.
    const KrGranularity* GetGranularity() const { return _pgran; }

private:
    friend KrString operator+(const KrString& strLeft, const char* pszRight);

    // Makes sure the block holds stNeeded bytes (length + 1), keeping the text.
    void Grow(size_t stNeeded);
    void AssignText(const char* psz, size_t stLen);
    void Release();
    void FormatValue(const char* pszFormat, ...);

    char* _psz = nullptr;
    KrGranularity* _pgran = nullptr;
};

KrString operator+(const KrString& strLeft, const char* pszRight);
KrString operator+(const KrString& strLeft, const KrString& strRight);
