/*
 * Tests the project-file reader: ParseProject turns text from a stream into a ProjectLoad that
 * holds either a Project or an error message. Parse wraps a string so each test can feed inline
 * text under the source name t.do, which is why every expected error starts with "t.do:" and a
 * line number. One test reads a valid file and checks ordering, quoting, value decoding and
 * section merging. The other test prepends the header line to malformed bodies and expects the
 * exact message for each.
 */
#include "project/do_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nexa {
namespace {

ProjectLoad Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseProject(in, "t.do");
}

TEST(DoFile, ReadsStationsObjectsAndSections) {
    ProjectLoad load = Parse(
        "# sample\n"
        "NEXA-DO 1\n"
        "station 2 \"Boiler \\\"house\\\"\"\n"
        "object 20 TEMP_B1 type=3 format=float station=2 tech=Heat descr=\"Flow temp\" "
        "adr=F2.17 attr=159,7 value=21.5 status=0x10\n"
        "object 5 $SHUTDOWN type=18 format=long\n"
        "section Trends TEMP_B1 $SHUTDOWN\n"
        "section Trends TEMP_B1\n");
    ASSERT_TRUE(load.project) << load.error;
    const Project& p = *load.project;
    ASSERT_EQ(p.objects.size(), 2u);
    // Objects come back ordered by number, so object 5, declared after object 20, sits first and
    // TEMP_B1 is at index 1.
    EXPECT_EQ(p.objects[0].number, 5);  // sorted by number
    const ObjectDef& temp = p.objects[1];
    EXPECT_EQ(temp.pointId, "TEMP_B1");
    // The backslash-quote escapes inside the quoted station text are read back as plain quote
    // characters.
    EXPECT_EQ(p.stations.at(2).descr, "Boiler \"house\"");
    EXPECT_EQ(temp.poValAdr, "F2.17");
    EXPECT_EQ(temp.attributes, (std::vector<uint32_t>{159, 7}));
    EXPECT_EQ(temp.initialStatus, 0x10u);
    // value=21.5 with format=float yields two tag/data pairs: a float entry first and a second
    // pair whose data is 21, the value with its fraction dropped.
    ASSERT_EQ(temp.initialValue.ulCount, 2u);
    EXPECT_EQ(temp.initialValue.atfPairs[0].ulTag, NEXA_TAG_FLOAT);
    EXPECT_EQ(temp.initialValue.atfPairs[1].ulData, 21u);
    // Both section lines name Trends and end up as one section with 3 members, so TEMP_B1, listed
    // on both lines, is kept twice rather than merged.
    ASSERT_EQ(p.sections.size(), 1u);
    EXPECT_EQ(p.sections[0].members.size(), 3u);
}

TEST(DoFile, RefusesMalformedLinesWithLineAndReason) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"object 0 A type=1\n", "t.do:2: object number must be 1 to 65535"},
        {"object 70000 A type=1\n", "t.do:2: object number must be 1 to 65535"},
        {"object 1 A type=1\nobject 1 B type=1\n", "t.do:3: object 1 defined twice"},
        {"object 1 A type=1\nobject 2 A type=1\n", "t.do:3: point id 'A' used twice"},
        {"object 1 A type=32\n", "t.do:2: type must be 0 to 31"},
        {"object 1 A\n", "t.do:2: object without type="},
        {"object 1 A type=1 station=4\n", "t.do:2: station 4 is not defined above"},
        {"object 1 A type=1 colour=red\n", "t.do:2: unknown key 'colour'"},
        {"object 1 A type=1 type=2\n", "t.do:2: key 'type' given twice"},
        {"object 1 A type=1 format=long value=abc\n", "t.do:2: value 'abc' is not a number"},
        {"object 1 A type=1 descr=\"open\n", "t.do:2: unterminated quoted text"},
        {"station 127 \"x\"\n", "t.do:2: station number must be 0 to 126"},
        {"section S A\n\nobject 1 B type=1\n", "t.do:2: section member 'A' names no object"},
        {"widget 1\n", "t.do:2: unknown keyword 'widget'"},
    };
    for (const Case& c : cases) {
        ProjectLoad load = Parse(std::string("NEXA-DO 1\n") + c.body);
        EXPECT_FALSE(load.project) << c.body;
        EXPECT_EQ(load.error, c.error) << c.body;
    }
    EXPECT_EQ(Parse("object 1 A type=1\n").error, "t.do:1: the file must begin with \"NEXA-DO 1\"");
}

}  // namespace
}  // namespace nexa
