// Access-point names: the configuration file and the direct form.
#include "access_config.h"

#include <fstream>

#include "bus_fixture.h"
#include "linkcore/linkcore.h"
#include "linkcore/scp_errors.h"

namespace {

using linkcore::AccessTable;
using linkcore::AccessTarget;

// Comment lines, blank lines, tabs, runs of spaces, a trailing comment and a CRLF line ending are
// all accepted, and a bus name may contain '-' and '_'.
TEST(AccessConfig, MapsNamesToBusAndAddress) {
    AccessTable table;
    uint32_t ulBadLine = 0;
    ASSERT_TRUE(
        linkcore::ParseAccessTable("# the two boards\n"
                                   "/CP_L2_1:/FLC  bus1  2\n"
                                   "\n"
                                   "\t/CP_L2_2:/FLC\tline-B_2 126   # second bus\r\n",
                                   table, ulBadLine));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("/CP_L2_1:/FLC").bus, "bus1");
    EXPECT_EQ(table.at("/CP_L2_1:/FLC").address, 2);
    EXPECT_EQ(table.at("/CP_L2_2:/FLC").bus, "line-B_2");
    EXPECT_EQ(table.at("/CP_L2_2:/FLC").address, 126);
}

TEST(AccessConfig, BadLineIsReportedWithItsNumber) {
    struct Case {
        const char* pszText;
        uint32_t ulLine;
    };
    // Each case gives the line the parser must report: a missing address, an extra field, a bus
    // name containing '/' or '.', an address above 126, trailing characters, a sign, and a name
    // defined twice, which fails at its second line, 3.
    const Case cases[] = {
        {"# header\n/CP_L2_1:/FLC bus1\n", 2},
        {"/CP_L2_1:/FLC bus1 2 extra\n", 1},
        {"/CP_L2_1:/FLC ../bus 2\n", 1},
        {"/CP_L2_1:/FLC bus.1 2\n", 1},
        {"/CP_L2_1:/FLC bus1 127\n", 1},
        {"/CP_L2_1:/FLC bus1 2x\n", 1},
        {"/CP_L2_1:/FLC bus1 -1\n", 1},
        {"/CP_L2_1:/FLC bus1 2\n\n/CP_L2_1:/FLC bus2 3\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        AccessTable table;
        uint32_t ulBadLine = 0;
        EXPECT_FALSE(linkcore::ParseAccessTable(c.pszText, table, ulBadLine));
        EXPECT_EQ(ulBadLine, c.ulLine);
    }
}

TEST(AccessConfig, DirectNames) {
    AccessTarget target;
    ASSERT_TRUE(linkcore::ParseDirectName("fdl:bus_1:0", target));
    EXPECT_EQ(target.bus, "bus_1");
    EXPECT_EQ(target.address, 0);
    // Rejected: a missing address, an empty bus, an empty address, '/' in the bus, 127, a '+'
    // sign, an uppercase prefix and an extra field.
    for (const char* pszName : {"fdl:bus1", "fdl::2", "fdl:bus1:", "fdl:bus/x:2", "fdl:bus1:127",
                                "fdl:bus1:+2", "FDL:bus1:2", "fdl:bus1:2:3"}) {
        EXPECT_FALSE(linkcore::ParseDirectName(pszName, target)) << pszName;
    }
}

using AccessNameTest = BusTest;

TEST_F(AccessNameTest, ConfiguredNameOpensItsStation) {
    // The file is written where SetUp pointed LINKCORE_CONF.
    std::ofstream(dir_ / "linkcore.conf") << "/CP_L2_1:/FLC bus1 12\n";
    ASSERT_GE(OpenName("/CP_L2_1:/FLC"), 0) << SCP_get_errno();
    EXPECT_TRUE(std::filesystem::exists(BusFolder() / "12"));

    // A name the file does not list is a bad name, not a bad configuration.
    EXPECT_EQ(OpenName("/CP_L2_2:/FLC"), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_NAME);
}

TEST_F(AccessNameTest, BadLineFailsEveryConfiguredName) {
    std::ofstream(dir_ / "linkcore.conf") << "/CP_L2_1:/FLC bus1 12\n/CP_L2_2:/FLC bus1\n";
    // The second line lacks an address, so the whole file is refused, even for the name on the
    // good first line.
    EXPECT_EQ(OpenName("/CP_L2_1:/FLC"), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_CONFIG);
    // Direct names do not read the file, so they still open.
    EXPECT_GE(OpenName("fdl:bus1:3"), 0);
}

TEST_F(AccessNameTest, WithoutFileOnlyDirectNamesOpen) {
    // With no configuration file, a configured-style name is simply unknown.
    EXPECT_EQ(OpenName("/CP_L2_1:/FLC"), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_NAME);
}

}  // namespace
