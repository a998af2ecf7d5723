// xbcheck: checks a DBF table, its memo file and its production index (every tag holds exactly
// the keys its expression and filter give, in order, in a well-formed tree) through the engine,
// and optionally dumps the records.
// Usage: xbcheck [--dump] <table>   (with or without the .dbf extension), --help, --version
// Exit codes: 0 clean, 1 problems found, 2 the table cannot be opened or bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/suite_version.h"
#include "xbase/xbase_api.h"

namespace {

constexpr char kUsage[] =
    "usage: xbcheck [--dump] <table>\n"
    "       xbcheck --help | --version\n"
    "Checks a DBF table, its memo file and its production index; --dump also prints the records.\n"
    "Exit codes: 0 clean, 1 problems found, 2 the table cannot be opened or bad usage.\n";

// Counts engine reports and field findings alike; the exit status is 1 whenever it is not zero.
int gProblems = 0;
// Until the table is open, the engine's reports say why it cannot be: errors, not findings.
FILE* gReportTo = stderr;

// Each engine report becomes "error CODE TEXT" plus the non-null texts, such as "error -1110 Memo
// File Corrupt: t.fpt block 99999", and it counts as a problem.
void problemHook(CODE4*, int code, long, const char* s1, const char* s2, const char* s3) {
    std::fprintf(gReportTo, "error %d %s", code, error4text(nullptr, code));
    for (const char* s : {s1, s2, s3}) {
        if (s != nullptr) std::fprintf(gReportTo, " %s", s);
    }
    std::fprintf(gReportTo, "\n");
    ++gProblems;
}

// Only printed; the problems are counted from the return of d4checkIndexes.
void indexProblem(const char* what, void*) { std::printf("index %s\n", what); }

// The precision in %.*s bounds the output because field bytes are not zero-terminated.
void problem(long recNo, const char* field, const char* what, std::string_view bytes) {
    std::printf("record %ld field %s: %s \"%.*s\"\n", recNo, field, what,
                static_cast<int>(bytes.size()), bytes.data());
    ++gProblems;
}

// Blank text passes. After an optional sign come digits with at most one '.' or ',', then only
// spaces. "  1.5" passes, " 1x.5" fails at 'x', and "  -" fails for want of digits.
bool isNumberText(std::string_view text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return true;
    if (text[i] == '-' || text[i] == '+') ++i;
    bool digits = false, point = false;
    for (; i < text.size() && text[i] != ' '; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if ((text[i] == '.' || text[i] == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits && text.find_first_not_of(' ', i) == std::string_view::npos;
}

// Blank passes. Otherwise it needs exactly eight digits with month 1 to 12 and day 1 to 31, not
// checked per month, so "20240231" passes and "20241399" fails.
bool isDateText(std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return true;
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    int month = std::stoi(std::string(text.substr(4, 2)));
    int day = std::stoi(std::string(text.substr(6, 2)));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Checks the stored form of one field; memo fields are read, which reports bad references.
void checkField(long recNo, FIELD4* field) {
    std::string_view bytes(f4ptr(field), f4len(field));
    switch (f4type(field)) {
        case 'N':
        case 'F':
            // Checked first, since "*****" would otherwise be reported as "not a number".
            if (bytes.find_first_not_of('*') == std::string_view::npos) {
                problem(recNo, f4name(field), "numeric overflow marks", bytes);
            } else if (!isNumberText(bytes)) {
                problem(recNo, f4name(field), "not a number", bytes);
            }
            break;
        case 'D':
            if (!isDateText(bytes)) problem(recNo, f4name(field), "not a date", bytes);
            break;
        case 'L':
            // The '\0' test is needed because strchr also finds the string's terminator.
            if (std::strchr("TtYyFfNn? ", bytes[0]) == nullptr || bytes[0] == '\0') {
                problem(recNo, f4name(field), "not a logical", bytes);
            }
            break;
        case 'M':
            // The length is read only to make the engine follow the block reference; a bad one
            // reaches problemHook.
            f4memoLen(field);
            break;
        default:
            break;
    }
}

void dumpRecord(DATA4* t, long recNo) {
    std::printf("%ld%s", recNo, d4deleted(t) ? " *" : "");
    for (short j = 1; j <= d4numFields(t); ++j) {
        FIELD4* field = d4fieldJ(t, j);
        std::printf(" %s=[", f4name(field));
        const char* p = f4memoPtr(field);
        for (unsigned i = 0, n = f4memoLen(field); i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            // Control bytes, brackets, backslash and bytes from 0x7F up print as \xHH, so a tab
            // shows as \x09 and "]" always ends a field.
            if (c < 0x20 || c == '[' || c == ']' || c == '\\' || c >= 0x7F) {
                std::printf("\\x%02X", c);
            } else {
                std::putchar(c);
            }
        }
        std::printf("]");
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return plat::PrintVersion("xbcheck");
    // "--dump" counts only as the first of exactly two arguments; "--dump a b" fails the count
    // check and exits 2.
    bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
    if (argc != 2 + (dump ? 1 : 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.readOnly = 1;
    cb.errOpen = 1;
    // The hook is installed before d4open, so reports on why the table cannot be opened go to
    // standard error.
    setError4hook(problemHook);
    DATA4* t = d4open(&cb, path);
    if (t == nullptr) {
        std::fprintf(stderr, "xbcheck: cannot open %s\n", path);
        code4initUndo(&cb);
        return 2;
    }
    // From here on, engine reports are findings and go to standard output among the record lines.
    gReportTo = stdout;
    long count = d4recCountDo2(t);
    long deleted = 0;
    std::printf("%s: %d fields, record length %u, %ld records\n", d4fileName(t), d4numFields(t),
                d4recWidthLow(t), count);
    // Walks from the top until d4top or d4skip returns non-zero; deleted records are checked and
    // counted too.
    for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) {
        long recNo = d4recNoLow(t);
        deleted += d4deleted(t);
        char mark = d4recordLow(t)[0];
        // The first byte of a record is its deletion mark; any byte other than ' ' or '*' is a
        // problem.
        if (mark != ' ' && mark != '*') problem(recNo, "(deletion mark)", "unknown", {&mark, 1});
        for (short j = 1; j <= d4numFields(t); ++j) checkField(recNo, d4fieldJ(t, j));
        if (dump) dumpRecord(t, recNo);
    }
    int tags = 0;
    // The tags are counted by walking d4tagNext, and the index is checked only when there is at
    // least one tag.
    for (TAG4* tag = d4tagNext(t, nullptr); tag != nullptr; tag = d4tagNext(t, tag)) ++tags;
    if (tags > 0) {
        int found = d4checkIndexes(t, indexProblem, nullptr);
        // Only a positive result adds problems.
        if (found > 0) gProblems += found;
        std::printf("%d tags checked\n", tags);
    }
    std::printf("%ld deleted, %d problems\n", deleted, gProblems);
    code4initUndo(&cb);
    return gProblems == 0 ? 0 : 1;
}
