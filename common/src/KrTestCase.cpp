// The self-test runner and its assertions; AssertDbf reads both tables through the xBase engine.
#include "kr/KrTestCase.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "kr/KrThrow.h"
#include "xbase/xbase_api.h"

namespace {

// A read-only context of its own, so that the tables compared never meet the caller's.
class ReadContext {
public:
    ReadContext() {
        // The context is read-only, so a comparison can never write to the tables it compares.
        code4initLow(&_code, nullptr, xbase::kApiVersion, sizeof(CODE4));
        _code.readOnly = 1;
        _code.autoOpen = 0;
    }
    // AssertDbf never closes its tables itself; at every return it relies on this teardown of the
    // context that opened them.
    ~ReadContext() { code4initUndo(&_code); }
    // Copying is disabled because two copies would undo the same engine context twice.
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    DATA4* Open(const char* pszPath) { return d4open(&_code, pszPath); }

private:
    CODE4 _code;
};

// Moves to the next record that takes part (from the top when bFirst); false at the end.
bool NextRecord(DATA4* pdata, bool bFirst, bool bWithDeleted) {
    // A return code of 0 means a record is current; any other code, whether end of file or an
    // error, ends the walk. Deleted records are skipped unless bWithDeleted is set.
    int rc = bFirst ? d4top(pdata) : d4skip(pdata, 1);
    while (rc == 0 && !bWithDeleted && d4deleted(pdata) != 0) rc = d4skip(pdata, 1);
    return rc == 0;
}

std::string_view FieldBytes(FIELD4* pfield) {
    const char* pch = f4memoPtr(pfield);
    // The raw field bytes are compared, padding included. A null pointer counts as empty, so two
    // fields without contents compare equal.
    return pch == nullptr ? std::string_view() : std::string_view(pch, f4memoLen(pfield));
}

}  // namespace

void KrTestCase::AddTestCase(const char* pszName, TestFunction fnTest) {
    _vecCases.push_back(Case{pszName, std::move(fnTest)});
}

int KrTestCase::RunAll() {
    int cFailed = 0;
    for (Case& testCase : _vecCases) {
        // The flag is reset for each case. A thrown exception counts as a failure of that case
        // only, and the run goes on with the next case.
        _bCaseFailed = false;
        try {
            testCase.fnTest(*this);
        } catch (const KrError& error) {
            Fail(static_cast<const char*>(error));
        } catch (...) {
            Fail("unknown exception");
        }
        std::printf("%s: %s\n", testCase.strName.c_str(), _bCaseFailed ? "FAILED" : "passed");
        if (_bCaseFailed) ++cFailed;
    }
    std::printf("%d test cases, %d failed\n", static_cast<int>(_vecCases.size()), cFailed);
    std::fflush(stdout);
    // Returns the number of failed cases, which is 0 when all of them pass.
    return cFailed;
}

// Marks the current case failed without stopping it. Fail always returns false, so an assertion
// can end with "return Fail(...)".
bool KrTestCase::Fail(const std::string& strMessage) {
    std::printf("  %s\n", strMessage.c_str());
    _bCaseFailed = true;
    return false;
}

// This long overload also takes the short field counts and the bool deleted flags that AssertDbf
// compares.
bool KrTestCase::AssertEqual(long lExpected, long lActual, const char* pszWhat) {
    if (lExpected == lActual) return true;
    return Fail(std::string(pszWhat) + ": expected " + std::to_string(lExpected) + ", got " +
                std::to_string(lActual));
}

bool KrTestCase::AssertEqual(const char* pszExpected, const char* pszActual, const char* pszWhat) {
    if (std::strcmp(pszExpected, pszActual) == 0) return true;
    return Fail(std::string(pszWhat) + ": expected '" + pszExpected + "', got '" + pszActual + "'");
}

bool KrTestCase::AssertDbf(const char* pszExpectedPath, const char* pszActualPath,
                           bool bWithDeleted) {
    ReadContext context;
    DATA4* pexpected = context.Open(pszExpectedPath);
    if (pexpected == nullptr) return Fail(std::string("cannot open ") + pszExpectedPath);
    DATA4* pactual = context.Open(pszActualPath);
    if (pactual == nullptr) return Fail(std::string("cannot open ") + pszActualPath);

    // Fields are paired by position, not by name, so the same fields in a different order count as
    // a mismatch.
    short cFields = d4numFields(pexpected);
    if (!AssertEqual(cFields, d4numFields(pactual), "number of fields")) return false;
    for (short j = 1; j <= cFields; ++j) {
        FIELD4* pe = d4fieldJ(pexpected, j);
        FIELD4* pa = d4fieldJ(pactual, j);
        std::string strField = std::string("field ") + f4name(pe);
        // The || chain stops at the first attribute that differs, so only one failure line is
        // printed per field.
        if (!AssertEqual(f4name(pe), f4name(pa), (strField + " name").c_str()) ||
            !AssertEqual(f4type(pe), f4type(pa), (strField + " type").c_str()) ||
            !AssertEqual(f4len(pe), f4len(pa), (strField + " length").c_str()) ||
            !AssertEqual(f4decimals(pe), f4decimals(pa), (strField + " decimals").c_str())) {
            return false;
        }
    }

    // cRecords counts the record pairs compared so far. Records are paired by their position after
    // any deleted ones are skipped.
    long cRecords = 0;
    bool bExpected = NextRecord(pexpected, true, bWithDeleted);
    bool bActual = NextRecord(pactual, true, bWithDeleted);
    for (; bExpected && bActual; ++cRecords) {
        std::string strRecord = "record " + std::to_string(cRecords + 1);
        // When deleted records are skipped, this flag is false on both sides. It only matters when
        // bWithDeleted is set.
        if (!AssertEqual(d4deleted(pexpected) != 0, d4deleted(pactual) != 0,
                         (strRecord + " deleted").c_str())) {
            return false;
        }
        for (short j = 1; j <= cFields; ++j) {
            FIELD4* pe = d4fieldJ(pexpected, j);
            if (FieldBytes(pe) != FieldBytes(d4fieldJ(pactual, j))) {
                return Fail(strRecord + ", field " + f4name(pe) + ": contents differ");
            }
        }
        bExpected = NextRecord(pexpected, false, bWithDeleted);
        bActual = NextRecord(pactual, false, bWithDeleted);
    }
    // One table ran out first, and the message names the shorter one. For example, if the expected
    // table has 3 records and the actual one has 2, the loop stops at cRecords = 2 with bExpected
    // still true, and the message says the actual path ends after 2 records.
    if (bExpected != bActual) {
        return Fail(std::string(bExpected ? pszActualPath : pszExpectedPath) + " ends after " +
                    std::to_string(cRecords) + " records");
    }
    return true;
}
