// The command line: options, the path rule and refusals, as a table of argument vectors.
#include "BusgateCommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BusgateConsoleKeys.h"

namespace {

// Exists reports only these two strings as existing, so "-T" counts as a path and not as an
// option, as the case {"/D", "-T"} shows.
const std::set<std::string> kExisting = {"/home/op/plant", "-T"};

// This is the existence check handed to ParseBusgateCommandLine in place of a look at the file
// system.
bool Exists(const std::string& str) { return kExisting.count(str) > 0; }

// What the parser made of a command line, in a fixed order.
std::string Describe(const BusgateCommandLine& cl) {
    // An error hides everything else the parser set, so each refusal case expects only its
    // message.
    if (!cl.strError.empty()) return "error: " + cl.strError;
    std::string str;
    // An item is added only when its flag holds, with one space before every item but the first,
    // so an empty command line describes as "".
    auto add = [&](bool b, const std::string& strItem) {
        if (b) str += (str.empty() ? "" : " ") + strItem;
    };
    add(cl.bRunInfo, "?");
    add(!cl.strConfigPath.empty(), "C=" + cl.strConfigPath);
    add(cl.switches.bDebug, "debug");
    add(cl.switches.bNoFtTimeout, "noft");
    add(cl.switches.bDataLogger, "logger");
    // The recorder file is the name given after /F, or BUSGATE.REC when /f has none.
    add(cl.switches.bRecording, "rec=" + cl.strRecorderFile);
    // The query shows as first-last: /G12 gives 12-12, and /G65530+ ends at 65535 rather than past
    // it.
    add(cl.bQuery, "G=" + std::to_string(cl.usQueryFirst) + "-" + std::to_string(cl.usQueryLast));
    // bHelpUsage picks between the usage text ("help", from /H, --help, /H0 or /H1) and the key
    // list ("keys", from /H2).
    add(cl.bHelp, cl.bHelpUsage ? "help" : "keys");
    add(cl.switches.bNoServerAbort, "N");
    add(cl.bRemove, "R");
    add(cl.switches.bTimeStamps, "T");
    // /V1 and /V2 pass silently, while /V3 or a bare /V set this flag; after it a later /Q is not
    // refused, so the case describes only as "badversion".
    add(cl.bInvalidVersion, "badversion");
    add(cl.switches.bErrorWindow, "W");
    // The table shows that /x also turns on debug and the data logger, with the station number
    // before the colon.
    add(cl.bFileTransfer, "x=" + std::to_string(cl.usFtStation) + ":" + cl.strFtFile);
    add(!cl.strServerPath.empty(), "path=" + cl.strServerPath);
    return str;
}

// One row of the table: the arguments given to the parser and what Describe must make of them.
struct Case {
    std::vector<std::string> vecArgs;
    std::string strExpected;
};

TEST(BusgateCommandLine, ArgumentVectors) {
    // 63 characters is the longest server path accepted; one more is refused.
    const std::string str63(63, 'p');
    const Case aCases[] = {
        {{}, ""},
        {{"/?"}, "?"},
        {{"-d", "/t", "/n", "/w"}, "debug logger N T W"},
        {{"/D0"}, "debug noft logger"},
        {{"/Flog.001"}, "logger rec=log.001"},
        {{"/f"}, "logger rec=BUSGATE.REC"},
        {{"/G12"}, "G=12-12"},
        {{"/g12+"}, "G=12-34"},
        {{"/G65530+"}, "G=65530-65535"},
        {{"/H"}, "help"},
        {{"--help"}, "help"},
        {{"/h0"}, "help"},
        {{"/H1"}, "help"},
        {{"/H2"}, "keys"},
        {{"/R"}, "R"},
        {{"/V1", "/v2"}, ""},
        {{"/V3", "/Q"}, "badversion"},
        {{"/V"}, "badversion"},
        {{"/x5prog.bin"}, "debug logger x=5:prog.bin"},
        {{"/x12", "/home/op/file.bin"}, "debug logger x=12:/home/op/file.bin"},
        // Paths: the rest of /C, or the next argument; an existing path; anything after --.
        {{"/C/etc/tessera/busgate.cfg"}, "C=/etc/tessera/busgate.cfg"},
        {{"/c", "/etc/tessera/busgate.cfg", "/D"}, "C=/etc/tessera/busgate.cfg debug logger"},
        {{"/D", "/home/op/plant"}, "debug logger path=/home/op/plant"},
        {{"plant"}, "path=plant"},
        {{"/D", "-T"}, "debug logger path=-T"},
        {{"--", "/D"}, "path=/D"},
        {{"/T", "--", "/new/plant"}, "T path=/new/plant"},
        {{str63}, "path=" + str63},
        // Refusals.
        {{"/Q"}, "error: unknown option /Q"},
        {{"/X5prog.bin"}, "error: unknown option /X5prog.bin"},
        {{"/nope/plant"}, "error: unknown option /nope/plant"},
        {{"/"}, "error: unknown option /"},
        {{"/D1"}, "error: unknown option /D1"},
        {{"/RR"}, "error: unknown option /RR"},
        {{"/H3"}, "error: unknown option /H3"},
        {{"/C"}, "error: option /C needs a file name"},
        {{"/G"}, "error: option /G needs an object number 0 to 65535, then an optional +"},
        {{"/G12x"}, "error: option /G12x needs an object number 0 to 65535, then an optional +"},
        {{"/G65536"},
         "error: option /G65536 needs an object number 0 to 65535, then an optional +"},
        {{"/x", "file"}, "error: option /x needs a station 0 to 126 and a file name"},
        {{"/x200f"}, "error: option /x200f needs a station 0 to 126 and a file name"},
        {{"/x5"}, "error: option /x5 needs a station 0 to 126 and a file name"},
        {{"one", "two"}, "error: more than one server path: \"one\" and \"two\""},
        {{str63 + "p"}, "error: server path longer than 63 characters: \"" + str63 + "p\""},
    };
    for (const Case& c : aCases) {
        std::string strArgs;
        // The arguments joined by spaces label a failing row in the test output.
        for (const std::string& str : c.vecArgs) strArgs += str + " ";
        EXPECT_EQ(Describe(ParseBusgateCommandLine(c.vecArgs, Exists)), c.strExpected) << strArgs;
    }
}

TEST(BusgateConsoleKeys, EndTypedInAnyCaseOrEscStopsTheDriver) {
    const std::vector<std::pair<std::string, bool>> vecCases = {
        {"END\r", true},   {"end\n", true},    {"eNd\r", true}, {"\x1b", true},
        {"ends\r", false}, {"en\rd\r", false}, {"end", false},
    };
    for (const auto& [strKeys, bStops] : vecCases) {
        // StopFlag is global and is set by the keys, so it is cleared before each case.
        StopFlag = 0;
        BusgateConsoleKeys keys;
        // Each byte goes in as an unsigned value, so Esc arrives as 27.
        for (const char ch : strKeys) keys.Key(static_cast<unsigned char>(ch));
        // "end" without Enter does not stop, "en\rd\r" does not stop because the Enter falls in
        // the middle of the word, and "ends" does not stop because of the extra letter.
        EXPECT_EQ(StopFlag != 0, bStops) << strKeys;
    }
    // The flag is cleared again so that later tests start with it at zero.
    StopFlag = 0;
}

// What the keys of a debug session asked for, in order.
class RecordingActions : public DebugActions {
public:
    // Each action the keys call adds a short tag, so a case can compare the whole sequence of
    // calls.
    void ShowInformation() override { vecDone.push_back("?"); }
    void RequestInterrogation() override { vecDone.push_back("g"); }
    void ToggleRecording() override { vecDone.push_back("r"); }
    void TestStation() override { vecDone.push_back("t"); }
    void SendTestTelegram(uint8_t ucAddress) override {
        vecDone.push_back("#" + std::to_string(ucAddress));
    }
    void SendRawTelegram(const std::string& strText) override {
        vecDone.push_back("raw " + strText);
    }
    std::vector<std::string> vecDone;
};

TEST(BusgateConsoleKeys, DebugKeysAndTheCommandBuffer) {
    const struct {
        std::vector<int> vecKeys;
        std::vector<std::string> vecDone;
    } kCases[] = {
        {{'#', '3', '\r'}, {"#3"}},
        {{'#', '5', '\r'}, {}},  // no test telegram 5, and nothing raw either
        {{'#', '0', '\n'}, {}},
        {{'?', 'g', 'r', 't', 'R'}, {"?", "g", "r", "t", "r"}},
        // Once the buffer holds text, command letters are text.
        {{'x', 'r', 't', '1', '\r'}, {"raw xrt1"}},
        {{'a', 'b', 8, 'c', '\r'}, {"raw ac"}},
        {{'\r'}, {}},
    };
    // g_switches is global, so its value is saved here and put back at the end; the cases run with
    // the debug switch on.
    BusgateSwitches saved = g_switches;
    g_switches.bDebug = true;
    for (const auto& c : kCases) {
        RecordingActions actions;
        BusgateConsoleKeys keys(actions);
        for (const int nKey : c.vecKeys) keys.Key(nKey);
        // On a failure the number of keys identifies the case.
        EXPECT_EQ(actions.vecDone, c.vecDone) << c.vecKeys.size();
    }

    // Views: F-keys and the bus keys toggle; Ctrl-Fn filters on server station n - 1's address.
    g_config.PlcCount = 2;
    // The Ctrl key at the end of the next sequence must set the filter to 5, the address held at
    // index 1.
    g_config.StationAddress[1] = 5;
    RecordingActions actions;
    BusgateConsoleKeys keys(actions);
    // The first round turns the send, alive and receive views off, takes the bus mask to 2, turns
    // short lines on and sets the station filter.
    for (const int nKey : std::vector<int>{kKeyF1, kKeyF2, kKeyF6, '1', 's', 95 * 256})
        keys.Key(nKey);
    EXPECT_FALSE(g_debugView.bSendView);
    EXPECT_FALSE(g_debugView.bAliveView);
    EXPECT_FALSE(g_debugView.bReceiveView);
    EXPECT_EQ(g_debugView.ucBusMask, 2);
    EXPECT_TRUE(g_debugView.bShortLines);
    EXPECT_EQ(g_debugView.ucStationFilter, 5);
    // An index past PlcCount + 1 leaves the filter at its last value.
    keys.Key(kKeyCtrlF1 + 3 * 256);  // station index 3: beyond PlcCount + 1
    EXPECT_EQ(g_debugView.ucStationFilter, 5);
    // The second round gives back each view, takes the mask from 2 back to 3, turns short lines
    // off with 'S' and clears the filter.
    for (const int nKey : std::vector<int>{kKeyF5, kKeyF2, kKeyF6, '1', 'S', 'c'}) keys.Key(nKey);
    EXPECT_TRUE(g_debugView.bSendView && g_debugView.bAliveView && g_debugView.bReceiveView);
    EXPECT_EQ(g_debugView.ucBusMask, 3);
    EXPECT_FALSE(g_debugView.bShortLines);
    EXPECT_EQ(g_debugView.ucStationFilter, 0);
    // The view keys call none of the actions and do not stop the driver.
    EXPECT_TRUE(actions.vecDone.empty());
    EXPECT_EQ(StopFlag, 0);
    g_switches = saved;
    // g_config is global too, so it is reset to a default record for later tests.
    g_config = BusgateConfig{};
}

}  // namespace
