// Each case builds test.dbf (ordinary text; a deleted record whose memo holds control characters
// and zero bytes; every byte value in CHAR_254 and the memo), keeps a copy as testExp, converts
// there and back and compares the copy with the rebuilt table.
#include "TabulonTest.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "TabulonConvert.h"
#include "XbaseContext.h"
#include "kr/KrFileOps.h"
#include "kr/KrString.h"
#include "kr/KrTestCase.h"
#include "kr/KrThrow.h"
#include "platform/clock.h"

namespace fs = std::filesystem;

namespace {

// In milliseconds; RoundTrip waits this long after clearing the folder and before it creates the
// table.
constexpr uint32_t kSettleMs = 1000;

// FillRecord finds CHAR_1, CHAR_20 and CHAR_254 by their positions 2 to 4, so this order must
// stay; the null-named last entry ends the list, and the memo field makes the engine write
// test.fpt beside test.dbf.
const FIELD4INFO kTestFields[] = {
    {"NUM", 'N', 9, 3, 0},        {"CHAR_1", 'C', 1, 0, 0}, {"CHAR_20", 'C', 20, 0, 0},
    {"CHAR_254", 'C', 254, 0, 0}, {"MEMO", 'M', 10, 0, 0},  {nullptr, 0, 0, 0, 0},
};

fs::path TestDirectory() { return fs::temp_directory_path() / "TabulonTest"; }

std::string TestFile(const char* pszName) { return (TestDirectory() / pszName).string(); }

// Removes the tables, memos and indexes of an earlier run, so both cases start from the same empty
// folder.
void PrepareDirectory() {
    std::string strDir = TestDirectory().string();
    if (!KrCreateDirectory(strDir.c_str(), true)) {
        KrThrow(KrString("cannot create ") + strDir.c_str());
    }
    for (const char* pszPattern : {"*.dbf", "*.fpt", "*.cdx"}) {
        KrDeleteFiles((strDir + "/" + pszPattern).c_str(), false);
    }
}

void FillRecord(DATA4* pdata, const char* pszNum, const std::string& strChar1,
                const std::string& strChar20, const std::string& strChar254,
                const std::string& strMemo) {
    if (d4appendBlank(pdata) != 0) KrThrow("cannot append to test.dbf");
    f4assign(d4field(pdata, "NUM"), pszNum);
    const std::string* apstr[] = {&strChar1, &strChar20, &strChar254};
    // Field numbers 2 to 4 map to apstr[0..2], so j = 2 takes strChar1. The length is passed
    // explicitly, so the zero byte in "x\0y" is stored as well.
    for (short j = 2; j <= 4; ++j) {
        f4assignN(d4fieldJ(pdata, j), apstr[j - 2]->data(),
                  static_cast<unsigned>(apstr[j - 2]->size()));
    }
    f4memoAssignN(d4field(pdata, "MEMO"), strMemo.data(), static_cast<unsigned>(strMemo.size()));
}

void CreateTestTable() {
    XbaseContext context;
    context.Get().safety = 0;
    XbaseTable table(d4create(&context.Get(), TestFile("test").c_str(), kTestFields, nullptr));
    if (table.Get() == nullptr) KrThrow("cannot create test.dbf");

    FillRecord(table.Get(), "1.5", "a", "ordinary text", "more ordinary text",
               "a memo of plain words");

    static constexpr char kControl[] = "line 1\r\nline 2\n\ttab\0zero\x01\x1f end";
    // sizeof - 1 drops only the terminating zero; building the string from the bare pointer would
    // stop at the zero byte after "tab".
    const std::string strControl(kControl, sizeof kControl - 1);
    FillRecord(table.Get(), "-12.125", "\x01", std::string("x\0y", 3), strControl, strControl);
    // Marks the second record as deleted: PreserveDeleted keeps it through the round trip and
    // DiscardDeleted drops it.
    d4delete(table.Get());

    std::string strHigh;
    // Values 2 to 255 give 254 bytes, exactly the width of CHAR_254, so no byte is cut off or
    // padded.
    for (int n = 2; n < 256; ++n) strHigh += static_cast<char>(n);
    std::string strEvery;
    // 768 bytes holding each of the 256 values three times, all stored in the memo.
    for (int n = 0; n < 3 * 256; ++n) strEvery += static_cast<char>(n % 256);
    FillRecord(table.Get(), "99999.999", "=", "=3D <&>", strHigh, strEvery);
    // Close writes what is still pending, so its result tells whether the table reached the disk.
    if (table.Close() < 0) KrThrow("cannot write test.dbf");
}

void CopyFile(const char* pszFrom, const char* pszTo) {
    std::error_code ec;
    fs::copy_file(TestFile(pszFrom), TestFile(pszTo), fs::copy_options::overwrite_existing, ec);
    if (ec) KrThrow(KrString("cannot copy ") + pszFrom + " to " + pszTo);
}

void RoundTrip(KrTestCase& test, bool bPreserveDeleted) {
    PrepareDirectory();
    plat::SleepMs(kSettleMs);
    CreateTestTable();
    DbfToXml(TestFile("test.dbf").c_str(), bPreserveDeleted, false);
    // The copy is taken before XmlToDbf replaces test.dbf and test.fpt; it becomes the expected
    // table in the comparison.
    CopyFile("test.dbf", "testExp.dbf");
    CopyFile("test.fpt", "testExp.fpt");
    XmlToDbf(TestFile("test.dbf.xml").c_str(), bPreserveDeleted);
    test.AssertDbf(TestFile("testExp.dbf").c_str(), TestFile("test.dbf").c_str(), bPreserveDeleted);
}

}  // namespace

int RunTabulonTest() {
    KrTestCase test;
    // Both cases use the same folder and file names; each RoundTrip starts by clearing them.
    test.AddTestCase("PreserveDeleted", [](KrTestCase& t) { RoundTrip(t, true); });
    test.AddTestCase("DiscardDeleted", [](KrTestCase& t) { RoundTrip(t, false); });
    return test.RunAll();
}
