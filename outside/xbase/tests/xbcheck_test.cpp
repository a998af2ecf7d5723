// The xbcheck tool run on a clean and on a damaged table; its whole output is compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "xbase_fixture.h"

namespace xbase::test {
namespace {

struct ToolRun {
    std::string output;
    int exitCode;
};

// Standard error joins the output unless errTo names a file for it.
ToolRun xbcheck(const std::string& args, const std::string& errTo = "&1") {
    std::string command = std::string(XBCHECK_PATH) + " " + args + " 2>" + errTo;
    ToolRun run{"", -1};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class XbcheckTest : public XbaseTest {};

// Help and release on standard output; usage errors and a table that cannot be opened on
// standard error, with nothing on standard output that a script would take for a report.
TEST_F(XbcheckTest, HelpVersionAndErrorsGoToTheirStreams) {
    const struct {
        std::string args;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "usage: xbcheck [--dump] <table>\n", ""},
        {"-h", 0, "usage: xbcheck [--dump] <table>\n", ""},
        {"--version", 0, "xbcheck (TESSERA suite) ", ""},
        {"", 2, "", "usage: xbcheck [--dump] <table>\n"},
        {"--dump a b", 2, "", "usage: xbcheck"},
        {path("missing"), 2, "", "xbcheck: cannot open "},
    };
    for (const auto& c : cases) {
        ToolRun run = xbcheck(c.args, path("err.txt"));
        const std::string err = readFile(path("err.txt"));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
        if (*c.out == '\0') {
            EXPECT_EQ(run.output, "") << c.args;
        } else {
            EXPECT_EQ(run.output.rfind(c.out, 0), 0u) << c.args << ": " << run.output;
        }
        if (*c.err == '\0') {
            EXPECT_EQ(err, "") << c.args;
        } else {
            EXPECT_NE(err.find(c.err), std::string::npos) << c.args << ": " << err;
        }
    }
}

TEST_F(XbcheckTest, ReportsEveryDamagedFieldAndDumpsRecords) {
    DATA4* t = create("t", {"N N 5 1", "D D", "L L", "M M"});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assignDouble(d4field(t, "N"), 1.5);
        f4assign(d4field(t, "D"), "20240229");
        f4assign(d4field(t, "L"), "T");
        f4memoAssignN(d4field(t, "M"), "a\tb", 3);
    }
    d4delete(t);
    ASSERT_EQ(d4close(t), 0);
    EXPECT_EQ(xbcheck(path("t")).output, path("t.dbf") +
                                             ": 4 fields, record length 25, 3 records\n"
                                             "1 deleted, 0 problems\n");

    std::string bytes = readFile(path("t.dbf"));
    const size_t first = 32 + 4 * 32 + 1;
    bytes.replace(first + 1, 5, " 1x.5");
    bytes.replace(first + 25 + 6, 8, "20241399");
    bytes.replace(first + 25 + 14, 1, "X");
    bytes.replace(first + 50 + 15, 10, "     99999");
    writeFile(path("t.dbf"), bytes);
    ToolRun run = xbcheck("--dump " + path("t.dbf"));
    EXPECT_EQ(run.output, path("t.dbf") +
                              ": 4 fields, record length 25, 3 records\n"
                              "record 1 field N: not a number \" 1x.5\"\n"
                              "1 N=[ 1x.5] D=[20240229] L=[T] M=[a\\x09b]\n"
                              "record 2 field D: not a date \"20241399\"\n"
                              "record 2 field L: not a logical \"X\"\n"
                              "2 N=[  1.5] D=[20241399] L=[X] M=[a\\x09b]\n"
                              "error -1110 Memo File Corrupt: " +
                              path("t.fpt") +
                              " block 99999\n"
                              "3 * N=[  1.5] D=[20240229] L=[T] M=[]\n"
                              "1 deleted, 4 problems\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(xbcheck(path("missing")).exitCode, 2);
}

TEST_F(XbcheckTest, ChecksTheProductionIndexAgainstTheRecords) {
    Field4info fields(cb_);
    fields.add("NAME", 'C', 10);
    Tag4info tags(cb_);
    tags.add("NAME", "NAME", ".NOT. DELETED()");
    tags.add("NAMEU", "UPPER(NAME)", nullptr, 25);
    DATA4* t = d4create(&cb_, path("items").c_str(), fields.fields(), tags.tags());
    ASSERT_NE(t, nullptr);
    for (const char* name : {"beta", "alpha", "Alpha", "gamma"}) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), name);
    }
    d4delete(t);
    // The owner of "ALPHA" in the unique tag takes another key; record 3, also "ALPHA", does
    // not take its place until the tag is built anew, as the format has it.
    ASSERT_EQ(d4goLow2(t, 2, 1, 0), 0);
    f4assign(d4field(t, "NAME"), "delta");
    ASSERT_EQ(d4close(t), 0);
    ToolRun clean = xbcheck(path("items"));
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_NE(clean.output.find("2 tags checked"), std::string::npos) << clean.output;

    // A record changed behind the index's back: its old key is stale, its new one missing.
    std::string dbf = readFile(path("items.dbf"));
    dbf.replace(32 + 32 + 1 + 1, 4, "zeta");
    writeFile(path("items.dbf"), dbf);
    ToolRun stale = xbcheck(path("items"));
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_NE(stale.output.find("index tag NAME: record 1 missing (key \"zeta      \")"),
              std::string::npos)
        << stale.output;
    EXPECT_NE(stale.output.find("index tag NAME: entry for record 1 not expected"),
              std::string::npos)
        << stale.output;
    EXPECT_NE(stale.output.find("index tag NAMEU: record 1 has no key \"BETA      \""),
              std::string::npos)
        << stale.output;

    // Reference files of another implementation are sound.
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
        std::filesystem::copy_file(dataDir() + "/hb_people_shared" + ext,
                                   path("hb_people_shared") + ext);
    }
    ToolRun sample = xbcheck(path("hb_people_shared"));
    EXPECT_EQ(sample.exitCode, 0) << sample.output;
}

}  // namespace
}  // namespace xbase::test
