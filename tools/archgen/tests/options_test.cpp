/*
 * Checks how ParseOptions turns an argument vector into Options: one command line that uses every
 * option is checked field by field, and a table of malformed command lines must each leave a
 * non-empty error. The first argument is the archive path and the rest are option and value pairs.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace archgen {
namespace {

// Takes the vector by value so each test can pass a braced list of string literals straight to
// ParseOptions.
Options Parse(std::vector<const char*> args) { return ParseOptions(args); }

TEST(OptionsTest, FullCommandLine) {
    Options o = Parse({"a.bin",
                       "--interval",
                       "30",
                       "--max-records",
                       "10",
                       "--samples",
                       "13",
                       "--start",
                       "2010-11-02 13:49:37.250",
                       "--object",
                       "7,Level,float,1.5,0.25,3",
                       "--object",
                       "8,Raw,0x12",
                       "--raw",
                       "8,0xFFFFFFFF",
                       "--empty",
                       "4",
                       "--logrec",
                       "5=99",
                       "--records",
                       "12",
                       "--size",
                       "4096",
                       "--version",
                       "2"});
    // ASSERT stops the test here, since the field checks below mean nothing when parsing failed.
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(o.path, "a.bin");
    EXPECT_EQ(o.plan.interval, 30);
    EXPECT_EQ(o.plan.maxRecords, 10);
    EXPECT_EQ(o.plan.samples, 13);
    EXPECT_EQ(o.plan.start.wHour, 13);
    EXPECT_EQ(o.plan.start.wMilliseconds, 250);
    // Stops before indexing objects[0] and objects[1] when fewer than two objects were parsed.
    ASSERT_EQ(o.plan.objects.size(), 2u);
    EXPECT_EQ(o.plan.objects[0].pointId, "Level");
    EXPECT_EQ(o.plan.objects[0].valueFormat, binarch::kFormatFloat);
    EXPECT_EQ(o.plan.objects[0].step, 0.25);
    EXPECT_EQ(o.plan.objects[0].status, 3);
    EXPECT_EQ(o.plan.objects[1].valueFormat, 0x12u);
    // The --raw option names object 8 and sets its rawBits, so the second --object entry carries
    // the raw value.
    EXPECT_EQ(o.plan.objects[1].rawBits, 0xFFFFFFFFu);
    // --empty 4 and --logrec 5=99 show in LogRecNoAt: record 4 and an index past the ring give -1,
    // and record 5 gives the assigned 99.
    EXPECT_EQ(o.plan.LogRecNoAt(4), -1);
    EXPECT_EQ(o.plan.LogRecNoAt(5), 99);
    EXPECT_EQ(o.plan.LogRecNoAt(11), -1);  // behind the ring
    EXPECT_EQ(o.plan.PhysicalRecords(), 12);
    EXPECT_EQ(o.plan.fileSize, 4096);
    EXPECT_EQ(o.plan.version, 2);
}

TEST(OptionsTest, BadCommandLinesAreRejected) {
    // Each case breaks one rule: no arguments, no path, a value missing, a negative or non-numeric
    // count, an object id of 0 or 65536, an overlong point id, an unknown format, a duplicate id,
    // a raw value for an undeclared object, an impossible or unreadable date, a logrec without
    // '=', and an unknown option.
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"--samples", "3"},
        {"a.bin", "--samples"},
        {"a.bin", "--samples", "-1"},
        {"a.bin", "--max-records", "ten"},
        {"a.bin", "--interval", "10x"},
        {"a.bin", "--object", "0,A,long"},
        {"a.bin", "--object", "65536,A,long"},
        {"a.bin", "--object", "1,ABCDEFGHIJKLMNOPQRSTUVW,long"},
        {"a.bin", "--object", "1,A,double"},
        {"a.bin", "--object", "1,A,long", "--object", "1,B,long"},
        {"a.bin", "--raw", "1,5"},
        {"a.bin", "--start", "2010-13-01 00:00:00"},
        {"a.bin", "--start", "yesterday"},
        {"a.bin", "--logrec", "3"},
        {"a.bin", "--frobnicate", "1"},
    };
    for (const auto& args : cases) {
        // The streamed text names the option in args[1] so a failing case can be identified; the
        // empty case prints "(no option)".
        EXPECT_NE(Parse(args).error, "") << (args.size() > 1 ? args[1] : "(no option)");
    }
}

}  // namespace
}  // namespace archgen
