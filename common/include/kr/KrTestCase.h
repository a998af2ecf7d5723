// A small runner for a program's built-in self-test: named cases, assertions that report and
// count their failures, and a result that tells success from failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

class KrTestCase {
public:
    using TestFunction = std::function<void(KrTestCase&)>;

    // Registers a case; cases run in the order they were added.
    void AddTestCase(const char* pszName, TestFunction fnTest);

    // Runs every case. A case fails when one of its assertions failed or when it raised an
    // error (its text is printed). Prints "<name>: passed" or "<name>: FAILED" per case and a
    // closing line with the counts on standard output. Returns the number of failed cases, so 0
    // means that every case passed.
    int RunAll();

    // Each assertion prints "  <what>: ..." on standard output when it fails, marks the running
    // case as failed and returns false; the case goes on.
    bool AssertEqual(long lExpected, long lActual, const char* pszWhat);
    bool AssertEqual(const char* pszExpected, const char* pszActual, const char* pszWhat);
    // Compares two DBF tables through the xBase engine: the field descriptions, then record by
    // record every field's bytes (memo fields: the memo text). With bWithDeleted the deleted
    // records take part and their marks are compared; without, deleted records of both tables
    // are left out.
    bool AssertDbf(const char* pszExpectedPath, const char* pszActualPath, bool bWithDeleted);

private:
    bool Fail(const std::string& strMessage);

    struct Case {
        std::string strName;
        TestFunction fnTest;
    };
    std::vector<Case> _vecCases;
    bool _bCaseFailed = false;
};
