// Another program sharing the event log: it takes the record lock of one event, says "locked",
// and holds the lock until a line arrives on standard input; then it changes one field of the
// event, writes it and lets the lock go. Tests use it to change an event at a moment they choose
// while Teletyper waits for the same lock.
//
// change_event_under_lock <folder> <POINTID> <FIELD> <value>
// Exit codes: 0 changed, 1 the table, the event, the field or the lock could not be had.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xbase/xbase_api.h"

namespace {

constexpr int kLockTries = 1000;  // 10 ms apart
constexpr useconds_t kLockPauseUs = 10000;

int Fail(const char* pszProblem) {
    std::fprintf(stderr, "change_event_under_lock: %s\n", pszProblem);
    return 1;
}

std::string Trimmed(const FIELD4* pfield) {
    std::string text(f4ptr(pfield), f4len(pfield));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int Change(CODE4& code, const char* pszDir, const char* pszPointId, const char* pszField,
           const char* pszValue) {
    DATA4* pdata = d4open(&code, (std::string(pszDir) + "/_EVENTLOG").c_str());
    if (pdata == nullptr) return Fail("the event log does not open");
    FIELD4* pfield = d4field(pdata, pszField);
    if (pfield == nullptr) return Fail("no such field");
    long lRecNo = 0;
    for (long l = 1; l <= d4recCountDo2(pdata) && lRecNo == 0; ++l) {
        if (d4goLow2(pdata, l, 1, 0) != xbase::kSuccess) return Fail("a record does not read");
        if (Trimmed(d4field(pdata, "POINTID")) == pszPointId) lRecNo = l;
    }
    if (lRecNo == 0) return Fail("no such event");
    int nLocked = -1;
    for (int n = 0; n < kLockTries && nLocked != xbase::kSuccess; ++n) {
        if (n > 0) ::usleep(kLockPauseUs);
        nLocked = d4lockInternal(pdata, lRecNo, 1, xbase::kLockWrite);
    }
    if (nLocked != xbase::kSuccess) return Fail("the event's record lock was not had");
    // Read again now that nobody else may write the record.
    if (d4goLow2(pdata, lRecNo, 1, 0) != xbase::kSuccess) return Fail("the event does not read");
    std::printf("locked\n");
    std::fflush(stdout);
    char achLine[16];
    if (std::fgets(achLine, sizeof achLine, stdin) == nullptr) return Fail("no go-ahead");
    f4assign(pfield, pszValue);
    if (d4unlock(pdata) != xbase::kSuccess || d4close(pdata) != xbase::kSuccess) {
        return Fail("the change was not written");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: change_event_under_lock <folder> <POINTID> <FIELD> <value>");
    CODE4 code;
    if (code4initLow(&code, nullptr, xbase::kApiVersion, sizeof(CODE4)) != xbase::kSuccess) {
        return Fail("the engine does not start");
    }
    const int nExit = Change(code, argv[1], argv[2], argv[3], argv[4]);
    code4initUndo(&code);
    return nExit;
}
