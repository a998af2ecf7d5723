// The nexa command against a private server, with a driver process receiving its messages.
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "server_fixture.h"

namespace nexa::test {
namespace {

// Runs the nexa and nexad programs as child processes against the fixture's private server folder
// and checks their exit codes and output.
class CliTest : public ServerTest {
protected:
    // nexa with standard error in its output, as an operator at a terminal sees it.
    ProgramRun Nexa(const std::vector<std::string>& args) const {
        // Standard error is merged into the captured output, so checks on out also see error text.
        return RunAndCapture(NEXA_PATH, args, dir_, 60000, true);
    }
};

// Help and release on standard output with exit code 0; what went wrong on standard error.
TEST_F(CliTest, HelpVersionAndErrorsGoToTheirStreams) {
    const std::string missing = (dir_ / "missing.do").string();
    // Each case gives the program, its arguments, the expected exit code, a prefix standard output
    // must start with, and text standard error must contain; an empty out or err means that stream
    // must be empty.
    const struct {
        const char* program;
        std::vector<std::string> args;
        int code;
        const char* out;
        std::string err;
    } cases[] = {
        {NEXA_PATH, {"--help"}, 0, "usage: nexa COMMAND", ""},
        {NEXA_PATH, {"-h"}, 0, "usage: nexa COMMAND", ""},
        {NEXA_PATH, {"--version"}, 0, "nexa (TESSERA suite) ", ""},
        {NEXA_PATH, {}, 2, "", "usage: nexa COMMAND"},
        {NEXA_PATH, {"frobnicate"}, 2, "", "nexa: unknown command 'frobnicate'"},
        {NEXA_PATH, {"list"}, 3, "", "nexa: cannot list the objects"},
        {NEXAD_PATH, {"--help"}, 0, "usage: nexad ", ""},
        {NEXAD_PATH, {"-h"}, 0, "usage: nexad ", ""},
        {NEXAD_PATH, {"--version"}, 0, "nexad (TESSERA suite) ", ""},
        {NEXAD_PATH, {}, 2, "", "usage: nexad "},
        {NEXAD_PATH, {"--frobnicate", "x.do"}, 2, "", "usage: nexad "},
        {NEXAD_PATH,
         {missing},
         1,
         "",
         missing + ": cannot open the DO file: No such file or directory"},
        {NEXAD_PATH, {dir_.string()}, 1, "", ": cannot open the DO file: it is a directory"},
    };
    // Codes seen here: 0 for help and version, 2 for usage errors, 1 for a DO file nexad cannot
    // open, 3 for list without a loaded server.
    for (const auto& c : cases) {
        const ProgramRun run = RunAndCapture(c.program, c.args, dir_);
        std::string what = c.program;
        for (const std::string& arg : c.args) what += " " + arg;
        EXPECT_EQ(run.exitCode, c.code) << what << "\n" << run.err;
        // rfind with position 0 returns 0 only when out starts with the prefix; an empty prefix
        // always matches, hence the extra check below.
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << what << ": " << run.out;
        if (*c.out == '\0') {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
        }
    }
}

TEST_F(CliTest, OperatorMessagesReachTheDriverOfTheStation) {
    ASSERT_TRUE(StartServer(project_));
    EXPECT_EQ(Nexa({"set", "TEMP_FLOW", "3.5"}).exitCode, 1);  // no driver serves station 1 yet
    Child driver([](const auto& ready) {
        // The driver offers 0, 1, 2, 127 and 0, yet the check after WaitReady expects it to serve
        // only 0, 1 and 2.
        const uint16_t stations[] = {0, 1, 2, 127, 0};
        CHILD_CHECK(DosvConnectDrv("BUSGATE", "", stations) == 0);
        ready();
        uint32_t kind = 0, w1 = 0, w2 = 0;
        auto next = [&] { return DrvReadQueueEx(&kind, &w1, &w2, 5000) == 0; };
        // Messages are checked in the order the commands below send them; the low word of kind is
        // the message type, the high word its parameter, here object 10.
        CHILD_CHECK(next() && kind == (14u | 10u << 16));
        // The float 3.5 arrives as its raw bits in W1, and W2's high word holds station 1.
        CHILD_CHECK(w1 == std::bit_cast<uint32_t>(3.5f) && w2 == (1u << 16));
        // -7 arrives as its two's-complement 32-bit pattern; object 21 sits on station 2.
        CHILD_CHECK(next() && kind == (14u | 21u << 16) && w1 == uint32_t(-7) &&
                    w2 == (2u << 16 | 1));
        // Type 9 is kMsgAckn: W1 is the entry count and W2 the handle for DrvGetAcknList, freed
        // once read.
        CHILD_CHECK(next() && kind == 9 && w1 == 2);
        ACKNENTRY* ackn = DrvGetAcknList(w2);
        CHILD_CHECK(ackn && ackn[0].usObject == 10 && ackn[0].usStation == 1);
        CHILD_CHECK(ackn[1].usObject == 21 && ackn[1].usStation == 2 && FreeAcknList(w2) == 0);
        // Type 16 is kMsgRelLimits for object 21; W1's high word is the limit count, 2, as
        // ListSizeFits expects.
        CHILD_CHECK(next() && kind == (16u | 21u << 16) && w1 == (2u << 16 | 2));
        RELLIMIT* limits = DrvGetRelLimits(w2);
        // The argument 1=10:5:60 arrives as value 10 with delays 5 and 60; 2=-3 arrives as a long
        // value.
        CHILD_CHECK(limits && limits[0].ucLimit == 1 && limits[0].atfValue[0].ulData == 10);
        CHILD_CHECK(limits[0].usDelay1 == 5 && limits[0].usDelay2 == 60);
        CHILD_CHECK(limits[1].ucLimit == 2 && limits[1].atfValue[0].ulTag == NEXA_TAG_LONG);
        CHILD_CHECK(FreeRelLimits(w2) == 0);
        // Kind 17 is what the gi command sends.
        CHILD_CHECK(next() && kind == 17);
        // The time message: type 1 with 127 in W2's high word; the next check ties W1 to kind's
        // high word and W2's low word.
        CHILD_CHECK(next() && (kind & 0xFFFF) == 1 && (w2 >> 16) == 127);
        CHILD_CHECK(((kind >> 16) << 16 | (w2 & 0xFFFF)) == w1);
        // The last message, from stop-driver, has 127 as type and parameter, W1 all ones and W2
        // zero.
        CHILD_CHECK(next() && kind == (127u | 127u << 16) && w1 == 0xFFFFFFFF && w2 == 0);
        return 0;
    });
    ASSERT_TRUE(driver.WaitReady());
    std::vector<op::DriverRow> drivers;
    ASSERT_EQ(op::ListDrivers(drivers), 0);
    EXPECT_EQ(drivers.at(0).stations, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(Nexa({"set", "TEMP_FLOW", "3.5"}).exitCode, 0);
    EXPECT_EQ(Nexa({"set", "21", "-7"}).exitCode, 0);
    EXPECT_EQ(Nexa({"set", "LEVEL", "1.5"}).exitCode, 2);  // a long object takes whole numbers
    EXPECT_EQ(Nexa({"ack", "TEMP_FLOW", "LEVEL"}).exitCode, 0);
    EXPECT_EQ(Nexa({"ack", "NOTE"}).exitCode, 1);  // no station
    EXPECT_EQ(Nexa({"limits", "LEVEL", "1=10:5:60", "2=-3"}).exitCode, 0);
    // A limit with nothing after '=' is a usage error, 2.
    EXPECT_EQ(Nexa({"limits", "LEVEL", "1="}).exitCode, 2);
    EXPECT_EQ(Nexa({"gi"}).exitCode, 0);
    EXPECT_EQ(Nexa({"time", "BUSGATE"}).exitCode, 0);
    EXPECT_EQ(Nexa({"stop-driver", "BUSGATE"}).exitCode, 0);
    // Stopping an unknown driver exits 1 and sends BUSGATE nothing.
    EXPECT_EQ(Nexa({"stop-driver", "NOBODY"}).exitCode, 1);
    EXPECT_EQ(driver.Finish(), 0);

    // list takes a first and a last object number: 10 to 11 shows TEMP_FLOW and not LEVEL, object
    // 21; reversed bounds below give 2.
    const ProgramRun list = Nexa({"list", "10", "11"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out.rfind("  obj  point id", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("   10  TEMP_FLOW "), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("LEVEL"), std::string::npos) << list.out;
    EXPECT_EQ(Nexa({"list", "11", "10"}).exitCode, 2);
    const ProgramRun shown = Nexa({"show", "LEVEL"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("   21  LEVEL "), std::string::npos) << shown.out;
    // An unknown name for show exits 1, unlike the usage errors that exit 2.
    EXPECT_EQ(Nexa({"show", "NOSUCH"}).exitCode, 1);
    EXPECT_EQ(Nexa({"frobnicate"}).exitCode, 2);
}

// Objects of no station have no driver to ask: nexa sets them in the server, as an operator
// ends the drivers through $SHUTDOWN.
TEST_F(CliTest, AnObjectOfNoStationIsSetInTheServer) {
    ASSERT_TRUE(StartServer(project_));
    // $SHUTDOWN has no station, so the set succeeds without any driver attached.
    const ProgramRun set = Nexa({"set", "$SHUTDOWN", "1"});
    EXPECT_EQ(set.exitCode, 0) << set.out;
    const ProgramRun tsv = Nexa({"list", "--tsv", "1", "1"});
    EXPECT_EQ(tsv.exitCode, 0);
    // The TSV row begins with object number 1 and its name, with '-' in the fourth column, then
    // the value 1 and a field starting with 0x.
    EXPECT_EQ(tsv.out.rfind("1\t$SHUTDOWN\t18\t-\t1\t0x", 0), 0u) << tsv.out;
    EXPECT_EQ(Nexa({"set", "$SHUTDOWN", "x"}).exitCode, 2);
    std::vector<op::DriverRow> drivers;
    ASSERT_EQ(op::ListDrivers(drivers), 0);
    EXPECT_TRUE(drivers.empty());  // the moment's attach is gone again
}

TEST_F(CliTest, StartAndTheShutdownScriptUnloadTheServer) {
    // With no server loaded, status and list both exit 3.
    EXPECT_EQ(Nexa({"status"}).exitCode, 3);
    EXPECT_EQ(Nexa({"list"}).exitCode, 3);
    const ProgramRun started = Nexa({"start", project_.string()});
    ASSERT_EQ(started.exitCode, 0) << started.out;
    EXPECT_TRUE(op::ServerLoaded());
    // A second start while a server is loaded exits 1.
    EXPECT_EQ(Nexa({"start", project_.string()}).exitCode, 1);
    EXPECT_EQ(Nexa({"status"}).exitCode, 0);

    // NEXA_BIN is set only around the script run and removed right after, so it does not stay in
    // this process's environment for later tests.
    setenv("NEXA_BIN", NEXA_PATH, 1);
    const ProgramRun script =
        RunAndCapture("/bin/sh", {std::string(EXAMPLES_DIR) + "/shutdownNEXA.sh"}, dir_);
    unsetenv("NEXA_BIN");
    EXPECT_EQ(script.exitCode, 0) << script.out << script.err;
    EXPECT_FALSE(op::ServerLoaded());
    EXPECT_EQ(Nexa({"shutdown"}).exitCode, 0);  // nothing to unload
}

TEST_F(CliTest, TheSamplePlantLoads) {
    const ProgramRun started = Nexa({"start", std::string(EXAMPLES_DIR) + "/plant.do"});
    ASSERT_EQ(started.exitCode, 0) << started.out;
    // The sample plant must hold BAT_S2_C17_FLAGS among objects 300 to 399.
    const ProgramRun list = Nexa({"list", "300", "399"});
    EXPECT_NE(list.out.find("BAT_S2_C17_FLAGS"), std::string::npos) << list.out;
    EXPECT_EQ(Nexa({"shutdown"}).exitCode, 0);
}

}  // namespace
}  // namespace nexa::test
