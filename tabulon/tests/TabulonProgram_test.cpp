// Tabulon run as a program on small tables and documents in a folder of each test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ByteForm.h"
#include "TabulonCommand.h"
#include "TabulonRun.h"
#include "TestProcess.h"
#include "XbaseContext.h"
#include "kr/KrTestCase.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Fields are kept in table order, and the defaulted == lets a whole table be checked with one
// EXPECT_EQ.
struct Record {
    std::vector<std::string> vecFields;  // the field's bytes; for a memo its text
    bool bDeleted = false;
    bool operator==(const Record&) const = default;
};

// gtest prints Records with this in failure messages; QuoteBytes makes binary field contents
// readable there.
void PrintTo(const Record& record, std::ostream* pos) {
    *pos << (record.bDeleted ? "deleted" : "record");
    for (const std::string& strField : record.vecFields)
        *pos << " [" << QuoteBytes(strField) << "]";
}

// Binary mode, so bytes are compared exactly; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream truncates an existing file and closes it at the end of the statement.
void WriteFile(const fs::path& path, const std::string& strText) {
    std::ofstream(path, std::ios::binary) << strText;
}

// Writes the records' bytes as they are (shorter values are padded with blanks).
void MakeTable(const fs::path& path, const std::vector<FIELD4INFO>& vecFields,
               const std::vector<Record>& vecRecords) {
    XbaseContext context;
    context.Get().safety = 0;
    // Works on a copy, so the terminating entry with a null name can be appended without changing
    // the caller's list.
    std::vector<FIELD4INFO> vecInfos = vecFields;
    vecInfos.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    XbaseTable table(d4create(&context.Get(), path.c_str(), vecInfos.data(), nullptr));
    ASSERT_NE(table.Get(), nullptr);
    for (const Record& record : vecRecords) {
        ASSERT_EQ(d4appendBlank(table.Get()), 0);
        // Field numbers start at 1, so value j - 1 belongs to field j; each Record must hold one
        // value for every field.
        for (short j = 1; j <= d4numFields(table.Get()); ++j) {
            FIELD4* pfield = d4fieldJ(table.Get(), j);
            const std::string& strValue = record.vecFields[static_cast<size_t>(j - 1)];
            // The memo gets an explicit length, so zero bytes and line ends are stored as they
            // are.
            if (f4type(pfield) == 'M') {
                f4memoAssignN(pfield, strValue.data(), static_cast<unsigned>(strValue.size()));
            } else {
                // resize both pads a short value with blanks and cuts a long one, so "ab" in a
                // width-3 field becomes "ab ". The bytes are then copied raw, so values such as
                // "?" in a logical field go in without any conversion.
                std::string strPadded = strValue;
                strPadded.resize(f4len(pfield), ' ');
                std::memcpy(f4ptr(pfield), strPadded.data(), strPadded.size());
                f4memoChanged(pfield);
            }
        }
        // The deletion mark is set after the fields, on the record just appended.
        if (record.bDeleted) d4delete(table.Get());
    }
    ASSERT_EQ(table.Close(), 0);
}

std::vector<Record> ReadTable(const fs::path& path) {
    XbaseContext context;
    // Opened read-only, so reading for a check does not change the file.
    context.Get().readOnly = 1;
    XbaseTable table(d4open(&context.Get(), path.c_str()));
    std::vector<Record> vecRecords;
    // A table that cannot be opened reads as no records, which a comparison then reports as a
    // mismatch.
    if (table.Get() == nullptr) return vecRecords;
    // Walks every record, deleted ones included, from the top and stops at the first nonzero
    // result of top or skip.
    for (int rc = d4top(table.Get()); rc == 0; rc = d4skip(table.Get(), 1)) {
        Record record;
        record.bDeleted = d4deleted(table.Get()) != 0;
        for (short j = 1; j <= d4numFields(table.Get()); ++j) {
            FIELD4* pfield = d4fieldJ(table.Get(), j);
            // One call covers both kinds of field, per Record's field comment.
            record.vecFields.emplace_back(f4memoPtr(pfield), f4memoLen(pfield));
        }
        vecRecords.push_back(record);
    }
    return vecRecords;
}

// Repeats the table's first record until it has ulRecords, straight in the file: a table that
// takes long enough to convert for a signal to come in the middle, made in a moment.
void GrowTable(const fs::path& path, uint32_t ulRecords) {
    std::string strTable = ReadFile(path);
    // Twelve bytes are needed before the two header words at offsets 8 and 10 can be read.
    ASSERT_GE(strTable.size(), 12u);
    // Reads a little-endian 16-bit value: at offset 8 the header length, at offset 10 the record
    // length, as the DBF header lays them out.
    const auto Word = [&](size_t stAt) {
        return static_cast<size_t>(static_cast<unsigned char>(strTable[stAt]) |
                                   static_cast<unsigned char>(strTable[stAt + 1]) << 8);
    };
    const size_t stHeader = Word(8);
    const size_t stRecord = Word(10);
    ASSERT_GE(strTable.size(), stHeader + stRecord);
    const std::string strRecord = strTable.substr(stHeader, stRecord);
    strTable.resize(stHeader);
    // The extra byte holds the end-of-file mark 0x1A appended after the records.
    strTable.reserve(stHeader + stRecord * ulRecords + 1);
    for (uint32_t n = 0; n < ulRecords; ++n) strTable += strRecord;
    strTable += '\x1a';
    // Writes the record count at offsets 4 to 7, lowest byte first: 150000 is 0x000249F0, stored
    // as F0 49 02 00.
    for (int n = 0; n < 4; ++n) strTable[4 + n] = static_cast<char>(ulRecords >> (8 * n));
    WriteFile(path, strTable);
}

// Both ends are included, so Bytes(2, 255) gives 254 bytes and fills NAME exactly.
std::string Bytes(int nFirst, int nLast) {
    std::string str;
    for (int n = nFirst; n <= nLast; ++n) str += static_cast<char>(n);
    return str;
}

// One field of each type (C, N, F, D, L and M), so each kind passes through both conversions.
const std::vector<FIELD4INFO> kAllTypes = {
    {"NAME", 'C', 254, 0, 0}, {"QTY", 'N', 9, 3, 0}, {"RATE", 'F', 10, 4, 0},
    {"WHEN", 'D', 8, 0, 0},   {"OK", 'L', 1, 0, 0},  {"NOTE", 'M', 10, 0, 0},
};

// The second record is deleted and holds binary bytes. The third leaves N, F, D and M empty, so
// they are stored as blanks, and puts "?" in the logical field. Its "a=3D<b>&c" must have its own
// "=" quoted so that the reader does not decode it.
const std::vector<Record> kAllTypesRecords = {
    {{"plain", "   12.500", "    0.2500", "20261214", "T", "first line\r\nsecond\ttab"}},
    {{Bytes(2, 255), "-1234.125", "   -1.0000", "19991231", "F",
      std::string("zero\0bytes\0\r\r\n\x01\xff", 16)},
     true},
    {{"a=3D<b>&c", "", "", "", "?", ""}},
};

class TabulonTest : public ::testing::Test {
protected:
    // The pid and the test name keep parallel runs and tests apart; remove_all first clears what
    // an aborted earlier run left behind.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tabulon_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Arguments and the file names in the expected output are relative to dir_.
    TabulonRun Run(const std::vector<std::string>& vecArgs) { return RunTabulon(vecArgs, dir_); }

    // Sorted relative names, so comparisons do not depend on the order in which the directory is
    // listed; any leftover temporary file shows up here.
    std::vector<std::string> FilesInDir() {
        std::vector<std::string> vecNames;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            vecNames.push_back(fs::relative(entry.path(), dir_).string());
        }
        std::sort(vecNames.begin(), vecNames.end());
        return vecNames;
    }

    fs::path dir_;
};

TEST_F(TabulonTest, WithoutFileArgumentPrintsUsageWaitsAndSelfTestReportsItsCases) {
    // Without a file argument the usage is printed and the exit code is still 0.
    TabulonRun run = Run({});
    EXPECT_EQ(run.strOutput, kTabulonUsage);
    EXPECT_EQ(run.nExitCode, 0);

    // The wait for a key ends at the end of standard input.
    run = Run({"-Wait"});
    // "-Wait" shows that "-" and upper case are accepted; the prompt follows the usage, and the
    // wait ends because standard input is at its end.
    EXPECT_EQ(run.strOutput, std::string(kTabulonUsage) + "\nPress any key to close window!\n");
    EXPECT_EQ(run.nExitCode, 0);

    // "/TEST" is a switch, so there is no pattern: the usage comes first, then each round trip's
    // DBF-file line and the case result.
    run = Run({"/TEST"});
    EXPECT_EQ(run.strOutput, std::string(kTabulonUsage) + "DBF-file = " +
                                 (fs::temp_directory_path() / "TabulonTest/test.dbf").string() +
                                 "\nPreserveDeleted: passed\n"
                                 "DBF-file = " +
                                 (fs::temp_directory_path() / "TabulonTest/test.dbf").string() +
                                 "\nDiscardDeleted: passed\n2 test cases, 0 failed\n");
    EXPECT_EQ(run.nExitCode, 0);
}

TEST_F(TabulonTest, ByteFormRoundTripRestoresEveryByteWithDeletedRecords) {
    MakeTable(dir_ / "t.dbf", kAllTypes, kAllTypesRecords);
    fs::copy_file(dir_ / "t.dbf", dir_ / "orig.dbf");
    fs::copy_file(dir_ / "t.fpt", dir_ / "orig.fpt");

    // The switch may follow the file, and the output names the file converted.
    TabulonRun run = Run({"t.dbf", "-Preserve-Deleted"});
    EXPECT_EQ(run.strOutput, "t.dbf\n");
    std::string strDocument = ReadFile(dir_ / "t.dbf.xml");
    EXPECT_THAT(strDocument, HasSubstr("\t\t<record deleted=\"1\">\n"));
    // "a=3D<b>&c" becomes "a=3D3D=3Cb>=26c": the "=" turns into "=3D" before the original "3D",
    // "<" turns into "=3C", "&" turns into "=26", and ">" stays.
    EXPECT_THAT(strDocument, HasSubstr("<NAME>a=3D3D=3Cb>=26c"));

    run = Run({"t.dbf.xml", "/preserve-deleted"});
    EXPECT_EQ(run.strOutput, "t.dbf.xml\nDBF-file = t.dbf\n");
    KrTestCase check;
    // The copy taken before the first conversion is the expected table; the deleted record must
    // come back marked.
    EXPECT_TRUE(check.AssertDbf((dir_ / "orig.dbf").c_str(), (dir_ / "t.dbf").c_str(), true));
    // Only the two tables and the document remain, so no temporary file of either direction is
    // left.
    EXPECT_EQ(FilesInDir(),
              (std::vector<std::string>{"orig.dbf", "orig.fpt", "t.dbf", "t.dbf.xml", "t.fpt"}));
}

TEST_F(TabulonTest, DocumentHasOneElementPerLineIndentedByOneTabPerLevel) {
    const std::string kHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n\t<field-list>\n"
        "\t\t<field>\n\t\t\t<name>CODE</name>\n\t\t\t<type>C</type>\n\t\t\t<len>3</len>\n"
        "\t\t\t<dec>0</dec>\n\t\t</field>\n"
        "\t\t<field>\n\t\t\t<name>NOTE</name>\n\t\t\t<type>M</type>\n\t\t\t<len>10</len>\n"
        "\t\t\t<dec>0</dec>\n\t\t</field>\n\t</field-list>\n";
    const std::string kPlainRecord =
        "\t\t<record>\n\t\t\t<CODE>ab </CODE>\n\t\t\t<NOTE>x=0D\n</NOTE>\n\t\t</record>\n";
    const std::string kDeletedRecord =
        "\t\t<record deleted=\"1\">\n\t\t\t<CODE>=3D=3C=26</CODE>\n\t\t\t<NOTE></NOTE>\n"
        "\t\t</record>\n";
    const struct {
        const char* pszName;
        std::vector<Record> vecRecords;
        std::vector<std::string> vecArgs;
        std::string strRecordList;
    } kCases[] = {
        {"both records",
         {{{"ab", "x\r\n"}}, {{"=<&", ""}, true}},
         {"t.dbf", "/preserve-deleted"},
         "\t<record-list>\n" + kPlainRecord + kDeletedRecord + "\t</record-list>\n"},
        {"deleted left out",
         {{{"ab", "x\r\n"}}, {{"=<&", ""}, true}},
         {"t.dbf"},
         "\t<record-list>\n" + kPlainRecord + "\t</record-list>\n"},
        {"no record", {{{"=<&", ""}, true}}, {"t.dbf"}, "\t<record-list/>\n"},
    };
    for (const auto& c : kCases) {
        // Each case makes the table anew at the same path, then checks the whole document text.
        MakeTable(dir_ / "t.dbf", {{"CODE", 'C', 3, 0, 0}, {"NOTE", 'M', 10, 0, 0}}, c.vecRecords);
        EXPECT_EQ(Run(c.vecArgs).strOutput, "t.dbf\n") << c.pszName;
        EXPECT_EQ(ReadFile(dir_ / "t.dbf.xml"), kHead + c.strRecordList + "</table>\n")
            << c.pszName;
    }
}

TEST_F(TabulonTest, DocumentThatCannotBeWrittenIsReported) {
    MakeTable(dir_ / "t.dbf", {{"CODE", 'C', 3, 0, 0}}, {{{"abc"}}});
    // Every write to /dev/full fails for lack of space, so writing the document through this link
    // cannot succeed.
    fs::create_symlink("/dev/full", dir_ / "t.dbf.xml");
    TabulonRun run = Run({"t.dbf"});
    EXPECT_THAT(run.strOutput, StartsWith("t.dbf\n"));
    // The write error comes after the file name line, yet the exit code stays 0.
    EXPECT_THAT(run.strOutput, EndsWith("\nerror writing the xml file 't.dbf.xml'\n"));
    EXPECT_EQ(run.nExitCode, 0);
}

// Each direction is stopped once its unfinished file exists; SIGINT and SIGTERM take turns.
TEST_F(TabulonTest, InterruptedConversionLeavesTheOldFilesAndNoUnfinishedOne) {
    MakeTable(dir_ / "t.dbf", {{"NAME", 'C', 254, 0, 0}, {"NOTE", 'M', 10, 0, 0}},
              {{{std::string(254, 'x'), ""}}});
    // 150000 copies of a 254-byte record make each conversion last long enough to be stopped
    // midway.
    GrowTable(dir_ / "t.dbf", 150000);
    // This run makes the document that the second case restores from and that later reads are
    // compared with.
    ASSERT_EQ(Run({"t.dbf"}).nExitCode, 0);
    const std::string strDbf = ReadFile(dir_ / "t.dbf");
    const std::string strFpt = ReadFile(dir_ / "t.fpt");
    const std::string strDocument = ReadFile(dir_ / "t.dbf.xml");
    const fs::path out = dir_ / "out";
    const fs::path err = dir_ / "err";
    const struct {
        const char* pszArg;
        const char* pszUnfinished;
        int nSignal;
    } kCases[] = {
        {"t.dbf", ".t.dbf.xml~tabulon", SIGINT},
        {"t.dbf.xml", ".t~tabulon.dbf", SIGTERM},
    };
    for (const auto& c : kCases) {
        TestProcess tabulon(TABULON_PATH, {(dir_ / c.pszArg).string()}, out, err);
        ASSERT_TRUE(tabulon.Started());
        // The signal is sent only once the unfinished file exists, so the conversion is stopped
        // midway.
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / c.pszUnfinished); })) << c.pszArg;
        tabulon.Signal(c.nSignal);
        // The run must end by the signal, seen as 128 plus its number: 130 for SIGINT (2) and 143
        // for SIGTERM (15).
        EXPECT_EQ(tabulon.Finish(20000), 128 + c.nSignal) << c.pszArg;
        // With EXPECT_TRUE a mismatch does not print the large files' contents.
        EXPECT_TRUE(ReadFile(dir_ / "t.dbf.xml") == strDocument) << c.pszArg;
        EXPECT_TRUE(ReadFile(dir_ / "t.dbf") == strDbf) << c.pszArg;
        EXPECT_TRUE(ReadFile(dir_ / "t.fpt") == strFpt) << c.pszArg;
        // "err" and "out" are the process's captured outputs; no unfinished file may remain.
        EXPECT_EQ(FilesInDir(),
                  (std::vector<std::string>{"err", "out", "t.dbf", "t.dbf.xml", "t.fpt"}))
            << c.pszArg;
    }

    // What a killed run left behind goes with the next run of the same table.
    WriteFile(dir_ / ".t~tabulon.fpt", "stale");
    // Files with the same names as unfinished ones, as a killed run would leave them.
    WriteFile(dir_ / ".t.dbf.xml~tabulon", "stale");
    EXPECT_EQ(Run({"t.dbf.xml"}).nExitCode, 0);
    // The document written again must match the first one byte for byte, and both stale files must
    // be gone.
    EXPECT_EQ(Run({"t.dbf"}).nExitCode, 0);
    EXPECT_TRUE(ReadFile(dir_ / "t.dbf.xml") == strDocument);
    EXPECT_EQ(FilesInDir(),
              (std::vector<std::string>{"err", "out", "t.dbf", "t.dbf.xml", "t.fpt"}));
}

TEST_F(TabulonTest, NewDocumentKeepsTheOldOnesAccessRightsAndLink) {
    MakeTable(dir_ / "t.dbf", {{"CODE", 'C', 3, 0, 0}}, {{{"abc"}}});
    fs::create_directories(dir_ / "store");
    WriteFile(dir_ / "store/kept.xml", "old");
    fs::permissions(dir_ / "store/kept.xml", fs::perms::owner_read | fs::perms::owner_write);
    // The document is a relative link into store; the new content must go to the link's target.
    fs::create_symlink("store/kept.xml", dir_ / "t.dbf.xml");
    EXPECT_EQ(Run({"t.dbf"}).strOutput, "t.dbf\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "t.dbf.xml"));
    EXPECT_THAT(ReadFile(dir_ / "store/kept.xml"), HasSubstr("<CODE>abc</CODE>"));
    // The target keeps its owner-only read and write rights instead of taking the defaults of a
    // new file.
    EXPECT_EQ(fs::status(dir_ / "store/kept.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A folder that takes no new file: the document is written where it is, as it always could be.
TEST_F(TabulonTest, DocumentInAFolderWithoutWriteAccessIsWrittenInPlace) {
    fs::create_directories(dir_ / "ro");
    MakeTable(dir_ / "ro/t.dbf", {{"CODE", 'C', 3, 0, 0}}, {{{"abc"}}});
    WriteFile(dir_ / "ro/t.dbf.xml", "old");
    // Taking away the folder's write right blocks making a new file beside the document.
    fs::permissions(dir_ / "ro", fs::perms::owner_write, fs::perm_options::remove);
    // A user for whom access still grants writing, such as root, cannot show the case, so the test
    // is skipped.
    if (access((dir_ / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "write access is not checked";
    EXPECT_EQ(Run({"ro/t.dbf"}).strOutput, "ro/t.dbf\n");
    // The right is given back so that TearDown can delete the files in this folder.
    fs::permissions(dir_ / "ro", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_THAT(ReadFile(dir_ / "ro/t.dbf.xml"), HasSubstr("<CODE>abc</CODE>"));
}

TEST_F(TabulonTest, WithoutPreserveDeletedTheDeletedRecordIsLeftOut) {
    MakeTable(dir_ / "t.dbf", kAllTypes, kAllTypesRecords);
    // Read before converting, so the deleted record is included and the expected result can be
    // built from the same values.
    std::vector<Record> vecWritten = ReadTable(dir_ / "t.dbf");
    ASSERT_EQ(vecWritten.size(), 3u);
    EXPECT_EQ(Run({"t.dbf"}).strOutput, "t.dbf\n");
    EXPECT_THAT(ReadFile(dir_ / "t.dbf.xml"), Not(HasSubstr("deleted")));
    EXPECT_EQ(Run({"t.dbf.xml"}).nExitCode, 0);
    // Without /preserve-deleted the deleted second record is missing from both the document and
    // the rebuilt table.
    std::vector<Record> vecExpected = {vecWritten[0], vecWritten[2]};
    EXPECT_EQ(ReadTable(dir_ / "t.dbf"), vecExpected);
}

const char kDocumentHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table><field-list>"
    "<field><name>CODE</name><type>C</type><len>5</len><dec>0</dec></field>"
    "<field><name>TEXT</name><type>M</type><len>10</len><dec>0</dec></field>"
    "</field-list>\n<record-list>\n";

// "abcdefgh" is cut to "abcde", and "x=00y=ZZ=4" becomes 8 bytes, with only "=00" decoded. The
// deleted record is dropped and the unknown <note> is skipped. Lower-case <text> and <code> still
// find TEXT and CODE, and "=3d=41" gives "=A", padded to "=A   ".
TEST_F(TabulonTest, DocumentValuesAreCutOrPaddedAndUnexpectedElementsSkipped) {
    WriteFile(dir_ / "d.dbf.xml",
              std::string(kDocumentHead) +
                  "<record><CODE>abcdefgh</CODE><TEXT>x=00y=ZZ=4</TEXT></record>\n"
                  "<record deleted=\"1\"><CODE>gone</CODE><TEXT>gone</TEXT></record>\n"
                  "<note>an <b>element</b> nobody expects</note>\n"
                  "<record><EXTRA>1</EXTRA><text>&lt;&amp;</text><code>=3d=41</code>"
                  "<EXTRA>2</EXTRA></record>\n"
                  "</record-list></table>\n");
    TabulonRun run = Run({"d.dbf.xml"});
    // EXTRA appears twice in the record, but the message is printed once.
    EXPECT_EQ(run.strOutput,
              "d.dbf.xml\nDBF-file = d.dbf\n'EXTRA' is not a field of the table, skipped\n");
    std::vector<Record> vecExpected = {
        {{"abcde", std::string("x\0y=ZZ=4", 8)}},
        {{"=A   ", "<&"}},
    };
    EXPECT_EQ(ReadTable(dir_ / "d.dbf"), vecExpected);
}

TEST_F(TabulonTest, TextFormTrimsAndWritesUtf8) {
    MakeTable(dir_ / "t.dbf", {{"NAME", 'C', 12, 0, 0}, {"NOTE", 'M', 10, 0, 0}},
              {{{"  abc ",
                 " Gr\xfc\xdf"
                 "e\t\r\n"}},
               {{"a<b&c=d", ""}}});
    // In the text form fields are trimmed, so "  abc " becomes "abc" and the memo loses its
    // leading blank and trailing tab, CR and LF.
    EXPECT_EQ(Run({"t.dbf", "/t"}).strOutput, "t.dbf\n");
    std::string strDocument = ReadFile(dir_ / "t.dbf.xml");
    // The windows-1252 bytes FC and DF come out as the UTF-8 sequences C3 BC and C3 9F.
    EXPECT_THAT(strDocument, HasSubstr("<NAME>abc</NAME>\n\t\t\t<NOTE>Gr\xc3\xbc\xc3\x9f"
                                       "e</NOTE>"));
    // Text form uses entities for "<" and "&" and leaves "=" unquoted.
    EXPECT_THAT(strDocument, HasSubstr("<NAME>a&lt;b&amp;c=d</NAME>"));

    // Read back, UTF-8 stays as it is and "=" sequences are decoded.
    EXPECT_EQ(Run({"t.dbf.xml"}).nExitCode, 0);
    // Reading does not turn UTF-8 back into windows-1252, so the memo keeps the UTF-8 bytes; "c=d"
    // has no hex pair and stays; the names are padded to width 12.
    std::vector<Record> vecExpected = {{{"abc         ",
                                         "Gr\xc3\xbc\xc3\x9f"
                                         "e"}},
                                       {{"a<b&c=d     ", ""}}};
    EXPECT_EQ(ReadTable(dir_ / "t.dbf"), vecExpected);
}

TEST_F(TabulonTest, TextFormWritesControlBytesSoTheDocumentReadsBack) {
    MakeTable(dir_ / "t.dbf", {{"NAME", 'C', 8, 0, 0}, {"NOTE", 'M', 10, 0, 0}},
              {{{"a\x01"
                 "b\x1f",
                 "x\x0by\tz\x7f"}}});
    EXPECT_EQ(Run({"t.dbf", "/t"}).strOutput, "t.dbf\n");
    std::string strDocument = ReadFile(dir_ / "t.dbf.xml");
    // Even in text form control bytes below 0x20 other than tab are quoted, so the document stays
    // readable XML.
    EXPECT_THAT(strDocument, HasSubstr("<NAME>a=01b=1F</NAME>"));
    // VT (0x0B) is quoted; tab and 0x7F are written as they are.
    EXPECT_THAT(strDocument, HasSubstr("<NOTE>x=0By\tz\x7f</NOTE>"));

    TabulonRun run = Run({"t.dbf.xml"});
    EXPECT_EQ(run.strOutput, "t.dbf.xml\nDBF-file = t.dbf\n");
    EXPECT_EQ(run.nExitCode, 0);
    // The four bytes come back, padded to NAME's width of 8 with four blanks.
    std::vector<Record> vecExpected = {
        {{"a\x01"
          "b\x1f    ",
          "x\x0by\tz\x7f"}}};
    EXPECT_EQ(ReadTable(dir_ / "t.dbf"), vecExpected);
}

TEST_F(TabulonTest, BrokenDocumentKeepsTheOldTableAndLeavesNothingBehind) {
    const struct {
        const char* pszName;
        std::string strDocument;
        const char* pszError;
    } kCases[] = {
        {"truncated", std::string(kDocumentHead) + "<record><CODE>ab",
         "error in 't.dbf.xml' at line 4: "},
        {"mismatched", std::string(kDocumentHead) + "<record><CODE>ab</TEXT></record>",
         "error in 't.dbf.xml' at line 4: Opening and ending tag mismatch"},
        {"undefined entity", std::string(kDocumentHead) + "<record><CODE>&ext;</CODE>",
         "error in 't.dbf.xml' at line 4: Entity 'ext' not defined"},
        {"no table", "<?xml version=\"1.0\"?>\n<other/>\n", "no table in 't.dbf.xml'"},
        {"bad field",
         "<table><field-list><field><name>X</name><type>Q</type></field></field-list></table>",
         "error in 't.dbf.xml' at line 1: cannot create DBF file 't.dbf'"},
        {"records first", "<table><record-list><record/></record-list></table>",
         "error in 't.dbf.xml' at line 1: the record-list comes before the field-list"},
    };
    // Made once; every broken case must leave both files byte for byte as they were.
    MakeTable(dir_ / "t.dbf", kAllTypes, kAllTypesRecords);
    std::string strDbf = ReadFile(dir_ / "t.dbf");
    std::string strFpt = ReadFile(dir_ / "t.fpt");
    for (const auto& c : kCases) {
        WriteFile(dir_ / "t.dbf.xml", c.strDocument);
        TabulonRun run = Run({"t.dbf.xml"});
        EXPECT_THAT(run.strOutput, HasSubstr(c.pszError)) << c.pszName;
        EXPECT_THAT(run.strOutput, HasSubstr("; the table was not changed\n")) << c.pszName;
        EXPECT_EQ(run.nExitCode, 0) << c.pszName;
        EXPECT_EQ(ReadFile(dir_ / "t.dbf"), strDbf) << c.pszName;
        EXPECT_EQ(ReadFile(dir_ / "t.fpt"), strFpt) << c.pszName;
        // The temporary table of each failed restore must be gone as well.
        EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"t.dbf", "t.dbf.xml", "t.fpt"}))
            << c.pszName;
    }
}

// A restore holds the table alone, so no other rebuild of it is under way: what killed rebuilds
// of this table left (Tabulon's and the table layer's, of any process) goes, and nothing of
// other tables.
TEST_F(TabulonTest, RestoreRemovesWhatKilledRebuildsOfTheTableLeftAndNothingElse) {
    MakeTable(dir_ / "t.dbf", kAllTypes, kAllTypesRecords);
    ASSERT_EQ(Run({"t.dbf"}).nExitCode, 0);
    // Leftovers of table t: engine temporaries ".__DBTEMP~t~<n>-<n>" with a table file extension
    // in either case, and ".t~tabulon" files.
    const std::vector<std::string> vecLeftovers = {".__DBTEMP~t~4242-1.dbf",
                                                   ".__DBTEMP~t~4242-1.FPT", ".__DBTEMP~t~17-3.cdx",
                                                   ".t~tabulon.DBF", ".t~tabulon.fpt"};
    // Names that must survive: another table name (t2 or t~x), a non-table extension, another
    // table's temporary, or the temporary name without its leading dot.
    const std::vector<std::string> vecOthers = {".__DBTEMP~t2~4242-1.dbf",  // of the table t2
                                                ".__DBTEMP~t~x~1-1.dbf",    // of the table t~x
                                                ".__DBTEMP~t~4242-1.txt", ".u~tabulon.dbf",
                                                "t~tabulon.dbf"};
    for (const std::string& strName : vecLeftovers) WriteFile(dir_ / strName, "left");
    for (const std::string& strName : vecOthers) WriteFile(dir_ / strName, "other");

    TabulonRun run = Run({"t.dbf.xml"});
    EXPECT_EQ(run.nExitCode, 0) << run.strOutput;
    std::vector<std::string> vecExpected = {"t.dbf", "t.dbf.xml", "t.fpt"};
    vecExpected.insert(vecExpected.end(), vecOthers.begin(), vecOthers.end());
    std::sort(vecExpected.begin(), vecExpected.end());
    EXPECT_EQ(FilesInDir(), vecExpected);
}

const char kIgnoredHead[] = "Tabulon: ignored argument(s) after the pattern:";
// Printed together with the ignored-argument line, before any conversion.
const char kQuoteHint[] =
    "Tabulon: put a pattern with wildcards in quotes, e.g. Tabulon '*.dbf', so that the shell does "
    "not expand it\n";

// What the shell made of an unquoted pattern, and patterns that find nothing, are said on
// standard error; the exit code stays that of a run that converted nothing.
TEST_F(TabulonTest, UnusedArgumentsAndPatternsWithoutFilesAreReported) {
    MakeTable(dir_ / "a.dbf", {{"N", 'N', 3, 0, 0}}, {{{"  7"}}});
    MakeTable(dir_ / "b.dbf", {{"N", 'N', 3, 0, 0}}, {{{"  8"}}});
    const struct {
        std::vector<std::string> vecArgs;
        std::string strOutput;
    } kCases[] = {
        {{"a.dbf", "b.dbf", "/t", "c.dbf"},
         std::string(kIgnoredHead) + " b.dbf c.dbf\n" + kQuoteHint + "a.dbf\n"},
        {{"*.DBF"}, "Tabulon: no file matches '*.DBF'\n"},
        {{"none/*.dbf.xml", "-r"},
         "Tabulon: no file matches 'none/*.dbf.xml' here or in a subdirectory\n"},
    };
    for (const auto& c : kCases) {
        TabulonRun run = Run(c.vecArgs);
        EXPECT_EQ(run.strOutput, c.strOutput) << c.vecArgs[0];
        // Reported problems leave the exit code at 0.
        EXPECT_EQ(run.nExitCode, 0) << c.vecArgs[0];
    }
}

TEST_F(TabulonTest, PatternsSelectFilesAndRecursionGoesDepthFirst) {
    for (const char* pszDir : {"sub/deeper", "sub2", ".hidden"})
        fs::create_directories(dir_ / pszDir);
    for (const char* pszTable : {"a", "b", "sub/a", "sub/deeper/a", "sub2/a", ".hidden/a"}) {
        MakeTable(dir_ / (std::string(pszTable) + ".dbf"), {{"N", 'N', 3, 0, 0}}, {{{"  7"}}});
    }
    WriteFile(dir_ / "c.txt", "text");
    // Ends in .dbf but is no table: it is listed, its error is printed, and the conversion goes on
    // with the other files.
    WriteFile(dir_ / "broken.dbf", "not a table");

    TabulonRun run = Run({"*.dbf"});
    EXPECT_THAT(run.strOutput, HasSubstr("a.dbf\nb.dbf\nbroken.dbf\n"));
    EXPECT_THAT(run.strOutput, HasSubstr("cannot open DBF file 'broken.dbf'\n"));
    EXPECT_TRUE(fs::exists(dir_ / "b.dbf.xml"));

    // Subfolders are taken depth first (sub, then sub/deeper, then sub2); .hidden is left out.
    EXPECT_EQ(Run({"a.dbf", "/r"}).strOutput, "a.dbf\nsub/a.dbf\nsub/deeper/a.dbf\nsub2/a.dbf\n");
    EXPECT_FALSE(fs::exists(dir_ / ".hidden/a.dbf.xml"));
    // The pattern is always the first argument: here "/t", a file t in the root folder.
    run = Run({"/t", "a.dbf"});
    EXPECT_EQ(run.strOutput, std::string(kIgnoredHead) + " a.dbf\n" + kQuoteHint +
                                 "Tabulon: no file matches '/t'\n");
    EXPECT_EQ(run.nExitCode, 0);
    run = Run({"*.txt"});
    EXPECT_THAT(run.strOutput, StartsWith("c.txt\n"));
    // c.txt is not a .dbf pattern, so it is taken as a document and refused for its extension.
    EXPECT_THAT(run.strOutput, EndsWith("\nXML-Extension must be *.xml\n"));
    // "/R" in upper case also recurses, and each restored table prints its own DBF-file line.
    EXPECT_EQ(Run({"a.dbf.xml", "/R"}).strOutput,
              "a.dbf.xml\nDBF-file = a.dbf\nsub/a.dbf.xml\nDBF-file = sub/a.dbf\n"
              "sub/deeper/a.dbf.xml\nDBF-file = sub/deeper/a.dbf\n"
              "sub2/a.dbf.xml\nDBF-file = sub2/a.dbf\n");
}

}  // namespace
