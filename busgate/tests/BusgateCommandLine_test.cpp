// The command line: options, the path rule and refusals, as a table of argument vectors.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BusgateCommandLine.h"
#include "BusgateConsoleKeys.h"

namespace {

const std::set<std::string> kExisting = {"/home/op/plant", "-T"};

bool Exists(const std::string& str) { return kExisting.count(str) > 0; }

// What the parser made of a command line, in a fixed order.
std::string Describe(const BusgateCommandLine& cl) {
    if (!cl.strError.empty()) return "error: " + cl.strError;
    std::string str;
    auto add = [&](bool b, const std::string& strItem) {
        if (b) str += (str.empty() ? "" : " ") + strItem;
    };
    add(cl.bRunInfo, "?");
    add(!cl.strConfigPath.empty(), "C=" + cl.strConfigPath);
    add(cl.switches.bDebug, "debug");
    add(cl.switches.bNoFtTimeout, "noft");
    add(cl.switches.bDataLogger, "logger");
    add(cl.switches.bRecording, "rec=" + cl.strRecorderFile);
    add(cl.bQuery, "G=" + std::to_string(cl.usQueryFirst) + "-" + std::to_string(cl.usQueryLast));
    add(cl.bHelp, cl.bHelpUsage ? "help" : "keys");
    add(cl.switches.bNoServerAbort, "N");
    add(cl.bRemove, "R");
    add(cl.switches.bTimeStamps, "T");
    add(cl.bInvalidVersion, "badversion");
    add(cl.switches.bErrorWindow, "W");
    add(cl.bFileTransfer, "x=" + std::to_string(cl.usFtStation) + ":" + cl.strFtFile);
    add(!cl.strServerPath.empty(), "path=" + cl.strServerPath);
    return str;
}

struct Case {
    std::vector<std::string> vecArgs;
    std::string strExpected;
};

TEST(BusgateCommandLine, ArgumentVectors) {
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
        {{"/G65536"}, "error: option /G65536 needs an object number 0 to 65535, then an optional +"},
        {{"/x", "file"}, "error: option /x needs a station 0 to 126 and a file name"},
        {{"/x200f"}, "error: option /x200f needs a station 0 to 126 and a file name"},
        {{"/x5"}, "error: option /x5 needs a station 0 to 126 and a file name"},
        {{"one", "two"}, "error: more than one server path: \"one\" and \"two\""},
        {{str63 + "p"}, "error: server path longer than 63 characters: \"" + str63 + "p\""},
    };
    for (const Case& c : aCases) {
        std::string strArgs;
        for (const std::string& str : c.vecArgs) strArgs += str + " ";
        EXPECT_EQ(Describe(ParseBusgateCommandLine(c.vecArgs, Exists)), c.strExpected) << strArgs;
    }
}

TEST(BusgateConsoleKeys, EndTypedInAnyCaseOrEscStopsTheDriver) {
    const std::vector<std::pair<std::string, bool>> vecCases = {
        {"END\r", true}, {"end\n", true}, {"eNd\r", true}, {"\x1b", true},
        {"ends\r", false}, {"en\rd\r", false}, {"end", false},
    };
    for (const auto& [strKeys, bStops] : vecCases) {
        StopFlag = 0;
        BusgateConsoleKeys keys;
        for (const char ch : strKeys) keys.Key(static_cast<unsigned char>(ch));
        EXPECT_EQ(StopFlag != 0, bStops) << strKeys;
    }
    StopFlag = 0;
}

}  // namespace
