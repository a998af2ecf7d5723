// Our files read by python3-dbfread and python3-dbf, and theirs (and the reference samples) by us.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Runs a Python script from the oracle directory and returns all it printed, stdout and stderr
// merged by the 2>&1 redirection. A failed popen or a nonzero exit status becomes text in the
// result, so a test comparing the result to an expected string also fails on those.
std::string runOracle(const std::string& script, const std::string& args) {
    // The arguments reach the shell unquoted, so each path handed in must be a single shell word
    // without spaces or shell characters.
    std::string command =
        "/usr/bin/python3 " + std::string(XBASE_ORACLE_DIR) + "/" + script + " " + args + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    // pclose waits for the script and returns its wait status rather than the plain exit code, so
    // the appended number is that status (an exit code of 1 shows as 256 on Linux).
    int status = ::pclose(pipe);
    if (status != 0) output += "[exit " + std::to_string(status) + "]";
    return output;
}

class OracleTest : public XbaseTest {
protected:
    // Record-order dump of a table through our API: "live|deleted NAME=<contents> ...".
    std::string dump(DATA4* t) {
        std::ostringstream out;
        // Walks in record order from d4top until d4skip returns nonzero, deleted records included
        // and flagged by their mark.
        for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) {
            out << (d4deleted(t) ? "deleted" : "live");
            for (short j = 1; j <= d4numFields(t); ++j) {
                FIELD4* f = d4fieldJ(t, j);
                // The memo accessors are used for every field, so character, numeric, date and
                // logical fields print their stored bytes with padding, as in "AMOUNT=     12.50".
                out << " " << f4name(f) << "=" << std::string(f4memoPtr(f), f4memoLen(f));
            }
            out << "\n";
        }
        return out.str();
    }
};

TEST_F(OracleTest, TablesWeWriteAreReadByBothOracles) {
    DATA4* t = create("ours", {"NAME C 12", "AMOUNT N 10 2", "QTY N 5", "RATE F 9 4", "WHEN D",
                               "OK L", "NOTE M"});
    ASSERT_NE(t, nullptr);
    // The explicit length 21 keeps the zero byte and the text after it; the const char*
    // constructor would stop at the zero.
    const std::string memo("line1\r\nline2\ttab\0zero", 21);
    ASSERT_EQ(d4appendBlank(t), 0);
    // The name holds a byte above 0x7F and a control byte; both oracles must return them
    // unchanged.
    f4assign(d4field(t, "NAME"), "alpha\xE4\x01");
    f4assignDouble(d4field(t, "AMOUNT"), 12.5);
    f4assignLong(d4field(t, "QTY"), 3);
    f4assignDouble(d4field(t, "RATE"), -0.0625);
    f4assign(d4field(t, "WHEN"), "20240131");
    f4assign(d4field(t, "OK"), "T");
    f4memoAssignN(d4field(t, "NOTE"), memo.data(), static_cast<unsigned>(memo.size()));
    // The second record leaves RATE, WHEN and NOTE unset, so the oracles must report blank fields
    // as None, and it is then deleted.
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "beta");
    f4assignDouble(d4field(t, "AMOUNT"), -7.25);
    f4assignLong(d4field(t, "QTY"), -5);
    f4assign(d4field(t, "OK"), "F");
    d4delete(t);
    // Record 3 gets only NAME and a 300-byte memo, to be shortened below.
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "gamma");
    std::string longMemo(300, 'x');
    f4memoAssignN(d4field(t, "NOTE"), longMemo.data(), 300);
    // Back on record 2, which ends deleted after the recall, as the expected dumps show.
    ASSERT_EQ(d4skip(t, -1), 0);
    d4recall(t);
    d4delete(t);  // deleted, recalled and deleted again
    ASSERT_EQ(d4bottom(t), 0);
    f4memoAssignN(d4field(t, "NOTE"), "now short", 9);  // reuses the blocks of the 300 bytes
    ASSERT_EQ(d4close(t), 0);

    // dbfread_dump prints the header (version byte, then name:type:length:decimals per field) and
    // lists live records before deleted ones, which is why beta comes last here. It strips
    // trailing spaces from names and shows a deleted record's empty memo as None.
    EXPECT_EQ(runOracle("dbfread_dump.py", path("ours.dbf")),
              "version=0xf5 fields=NAME:C:12:0,AMOUNT:N:10:2,QTY:N:5:0,RATE:F:9:4,WHEN:D:8:0,"
              "OK:L:1:0,NOTE:M:10:0\n"
              "live NAME='alpha\\xe4\\x01' AMOUNT=12.5 QTY=3 RATE=-0.0625 WHEN=2024-01-31 OK=True "
              "NOTE='line1\\r\\nline2\\ttab\\x00zero'\n"
              "live NAME='gamma' AMOUNT=None QTY=None RATE=None WHEN=None OK=None "
              "NOTE='now short'\n"
              "deleted NAME='beta' AMOUNT=-7.25 QTY=-5 RATE=None WHEN=None OK=False NOTE=None\n");
    // dbf_dump keeps file order and the full field width: "alpha" plus two bytes is 7, padded with
    // 5 spaces to 12. An empty memo shows as '' here.
    EXPECT_EQ(runOracle("dbf_dump.py", path("ours.dbf")),
              "live NAME='alpha\\xe4\\x01     ' AMOUNT=12.5 QTY=3 RATE=-0.0625 WHEN=2024-01-31 "
              "OK=True NOTE='line1\\r\\nline2\\ttab\\x00zero'\n"
              "deleted NAME='beta        ' AMOUNT=-7.25 QTY=-5 RATE=None WHEN=None OK=False "
              "NOTE=''\n"
              "live NAME='gamma       ' AMOUNT=None QTY=None RATE=None WHEN=None OK=None "
              "NOTE='now short'\n");
}

TEST_F(OracleTest, TablesTheOracleWritesAreReadByUs) {
    for (const char* kind : {"fp", "vfp", "db3"}) {
        std::string file = path(std::string("theirs_") + kind + ".dbf");
        // The script must print nothing; any error text or the "[exit N]" marker from runOracle
        // makes the output nonempty.
        ASSERT_EQ(runOracle("dbf_make.py", file + " " + kind), "") << kind;
        DATA4* t = d4open(&cb_, file.c_str());
        ASSERT_NE(t, nullptr) << kind;
        // Values are raw field bytes: AMOUNT is right-aligned in 10 characters with 2 decimals,
        // blank numbers and dates are spaces, and an unset logical reads '?'.
        EXPECT_EQ(dump(t),
                  "live NAME=alpha      AMOUNT=     12.50 QTY=    3 WHEN=20240131 OK=T "
                  "NOTE=line1\r\nline2\ttab\n"
                  "deleted NAME=beta       AMOUNT=     -7.25 QTY=   -5 WHEN=         OK=F NOTE=\n"
                  "live NAME=gamma      AMOUNT=           QTY=      WHEN=         OK=? NOTE=" +
                      std::string(300, 'x') + "\n")
            << kind;
        // takeErrors drains what the fixture collected, so no read of any kind may report an
        // error.
        EXPECT_TRUE(takeErrors().empty()) << kind;
        d4close(t);
    }
}

TEST_F(OracleTest, ReferenceSamplesReadAsDocumented) {
    const std::string people =
        "live NAME=alpha      AMOUNT=     12.50 QTY=    3 WHEN=20240131 OK=T NOTE=first memo\n"
        "deleted NAME=beta       AMOUNT=     -7.25 QTY=12345 WHEN=         OK=F NOTE=" +
        std::string(600, 'x') +
        "\n"
        "live NAME=gamma      AMOUNT=      0.00 QTY=    0 WHEN=19991231 OK=F NOTE=\n"
        "live NAME=Alpha      AMOUNT=1000000.00 QTY=   99 WHEN=20000229 OK=T NOTE=mixed case\n"
        "live NAME=delta      AMOUNT=    123.45 QTY=   -5 WHEN=19000101 OK=T NOTE=delta memo\n"
        "live NAME=alpha      AMOUNT=     12.50 QTY=    7 WHEN=20240131 OK=F NOTE=dup alpha\n"
        "live NAME=           AMOUNT=     -0.01 QTY=    0 WHEN=         OK=F NOTE=\n";
    // The tables alone, without the reference indexes that stand beside them.
    const auto copyTable = [&](const std::string& name) {
        // copy_file throws when the target exists, so each sample is copied once per test.
        for (const char* ext : {".dbf", ".fpt"}) {
            std::filesystem::copy_file(dataDir() + "/" + name + ext, path(name) + ext);
        }
        return path(name);
    };
    DATA4* t = d4open(&cb_, copyTable("hb_people_built").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(dump(t), people);
    d4close(t);

    // The flag stays set on the context for the rest of the test, so the py_people tables below
    // are opened read-only as well.
    cb_.readOnly = 1;
    t = d4open(&cb_, copyTable("hb_people_shared").c_str());
    ASSERT_NE(t, nullptr);
    // This sample holds 9 records, more than the built one, so it is checked by position instead
    // of with a full dump.
    EXPECT_EQ(d4recCountDo2(t), 9);
    ASSERT_EQ(d4goLow2(t, 3, 1, 0), 0);
    // NAME is 10 wide in these samples, so "kappa" carries 5 spaces of padding.
    EXPECT_EQ(fieldText(t, "NAME"), "kappa     ");
    EXPECT_EQ(fieldText(t, "NOTE"), std::string(300, 'k'));
    ASSERT_EQ(d4goLow2(t, 5, 1, 0), 0);
    // Record 5 is deleted, and its 200-byte memo still reads in full.
    EXPECT_EQ(d4deleted(t), 1);
    EXPECT_EQ(fieldText(t, "NOTE"), std::string(200, 'y'));
    ASSERT_EQ(d4bottom(t), 0);
    EXPECT_EQ(fieldText(t, "NAME"), "new       ");
    d4close(t);

    // All three samples must give the same dump; the deleted record's memo holds bytes above 0x7F,
    // read back byte for byte.
    for (const char* name : {"py_people_fp", "py_people_vfp", "py_people_fp_aswritten"}) {
        t = d4open(&cb_, copyTable(name).c_str());
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(dump(t),
                  "live NAME=alpha      AMOUNT=     12.50 QTY=    3 WHEN=20240131 OK=T "
                  "NOTE=first memo\n"
                  "deleted NAME=beta       AMOUNT=     -7.25 QTY=12345 WHEN=         OK=F "
                  "NOTE=\xE4\xF6\xFC \x80\n"
                  "live NAME=gamma      AMOUNT=      0.00 QTY=    0 WHEN=19991231 OK=? NOTE=\n")
            << name;
        d4close(t);
    }
    // Checked once after every open, so a report from any sample fails the test.
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(OracleTest, ChangesToTablesOfOtherWritersStayReadable) {
    for (const char* name : {"py_people_vfp", "hb_people_built"}) {
        for (const char* ext : {".dbf", ".fpt"}) {
            std::filesystem::copy_file(dataDir() + "/" + name + ext, path(name) + ext);
        }
        DATA4* t = d4open(&cb_, path(name).c_str());
        ASSERT_NE(t, nullptr) << name;
        // Record 1 gets a 100-byte memo and a new AMOUNT; the move to record 3 below writes them.
        ASSERT_EQ(d4top(t), 0);
        std::string memo(100, 'm');
        f4memoAssignN(d4field(t, "NOTE"), memo.data(), 100);
        // AMOUNT keeps 2 decimals, so 99.999 rounds to 100.00 and dbfread reports 100.0.
        f4assignDouble(d4field(t, "AMOUNT"), 99.999);
        ASSERT_EQ(d4goLow2(t, 3, 1, 0), 0);
        d4delete(t);
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), "added");
        f4memoAssignN(d4field(t, "NOTE"), "new\r\n", 5);
        // Close writes the appended record and the memos before the oracle reads the files.
        ASSERT_EQ(d4close(t), 0);

        // The two samples hold different records, so each check looks for a single line anywhere
        // in the dump and prints the whole dump on failure.
        std::string dump = runOracle("dbfread_dump.py", path(name) + ".dbf");
        EXPECT_NE(dump.find("live NAME='alpha' AMOUNT=100.0 QTY=3 WHEN=2024-01-31 OK=True NOTE='" +
                            memo + "'\n"),
                  std::string::npos)
            << name << "\n"
            << dump;
        // Python's repr shows the stored \r\n as escapes, hence the doubled backslashes.
        EXPECT_NE(dump.find("live NAME='added' AMOUNT=None QTY=None WHEN=None OK=None "
                            "NOTE='new\\r\\n'\n"),
                  std::string::npos)
            << name << "\n"
            << dump;
        // Only the prefix is checked because gamma's other fields differ between the two samples,
        // for example OK.
        EXPECT_NE(dump.find("deleted NAME='gamma'"), std::string::npos) << name << "\n" << dump;
    }
}

}  // namespace
}  // namespace xbase::test
