// Scenario lines: what each kind of line makes of its words, and the reasons bad lines give.
#include <gtest/gtest.h>

#include <fstream>

#include "Scenario.h"
#include "TempDir.h"

namespace plcsim {
namespace {

// Station 5 on two buses with object 100 (float) and 101 (integer), station 6 with none.
ScenarioParser Fixture() {
    // Feeds scenario lines to ScenarioParser one at a time, where ParseLine gives nullopt for a
    // line it takes or the reason it refuses one, and Take hands over the Scenario built so far.
    // The checks cover each station setting and its default, objects stored in PLC form, the
    // arguments each step keeps, file transfer rules, the reasons bad lines give, and LoadScenario
    // adding file name and line number. Objects belong to the station defined before them, steps
    // to the current station, which "station" and "use" set.
    ScenarioParser parser;
    // "use 5" makes station 5 current again after station 6, so later steps and every case of
    // BadLinesSayWhy work on station 5.
    for (const char* pszLine :
         {"# two stations", "station 5 bus1,bus2 driver=2 saps=3,9 sap=7 send=sdn ackms=200",
          "object 100 float 1.5 status=0x8001 word=3", "object 101 int -3",
          "station 6 bus1 repeats=0 arm=2", "use 5"}) {
        EXPECT_EQ(parser.ParseLine(pszLine), std::nullopt) << pszLine;
    }
    return parser;
}

TEST(ScenarioParser, DefinitionsKeepTheirSettings) {
    Scenario scenario = Fixture().Take();
    ASSERT_EQ(scenario.stations.size(), 2u);
    const StationConfig& five = scenario.stations[0];
    EXPECT_EQ(five.buses, (std::vector<std::string>{"bus1", "bus2"}));
    EXPECT_EQ(five.driver, 2);
    EXPECT_EQ(five.saps, (std::vector<uint8_t>{3, 9}));
    EXPECT_EQ(five.sap, 7);
    EXPECT_TRUE(five.bBroadcast);
    EXPECT_EQ(five.ulAckMs, 200u);
    // Station 6 states only repeats and arm, so driver 1, SAP 3 and sda are what a station gets
    // when nothing is set.
    const StationConfig& six = scenario.stations[1];  // the defaults
    EXPECT_EQ(six.driver, 1);
    EXPECT_EQ(six.saps, (std::vector<uint8_t>{3}));
    EXPECT_EQ(six.sap, 3);
    EXPECT_FALSE(six.bBroadcast);
    EXPECT_EQ(six.cMaxRepeats, 0u);
    EXPECT_EQ(six.cArmed, 2u);

    // Values are kept in PLC form: float 1.5 becomes 0x01600000, int -3 its two's complement
    // 0xFFFFFFFD.
    const PlcObject& real = scenario.objects.at(100);
    EXPECT_TRUE(real.bFloat);
    EXPECT_EQ(real.value, 0x01600000u);
    EXPECT_EQ(real.status, 0x8001);
    EXPECT_EQ(real.word, 3);
    EXPECT_EQ(real.station, 5);
    EXPECT_EQ(scenario.objects.at(101).value, 0xFFFFFFFDu);
}

TEST(ScenarioParser, StepsTakeTheirArguments) {
    ScenarioParser parser = Fixture();
    const char* const kLines[] = {
        "value 100 -2.5 word=0x10",
        "status 101 0x8000 7",
        "event 100 4  # a comment",
        "limit 100 8 0.5",
        "string 101 \"hot \\\"pump\\\" # 2\"",
        "time 2024-02-29 23:59:58",
        "send 7F 05 0000 00 00",
        "rate 50/s 10 101",
        "use 6",
        "rate 50/s 10",  // station 6 has no object: refused below, not here
    };
    // All lines but the last must parse; the last is refused below.
    for (size_t i = 0; i + 1 < std::size(kLines); ++i) {
        ASSERT_EQ(parser.ParseLine(kLines[i]), std::nullopt) << kLines[i];
    }
    EXPECT_EQ(parser.ParseLine(kLines[std::size(kLines) - 1]), "the station has no object");
    const std::vector<Step> steps = parser.Take().steps;
    // Ten lines give 8 steps: "use" adds none, nor does the refused line.
    ASSERT_EQ(steps.size(), 8u);
    // -2.5 in PLC form is 0x02B00000.
    EXPECT_EQ(steps[0].value, 0x02B00000u);
    EXPECT_EQ(steps[0].word, 0x10);
    EXPECT_EQ(steps[1].status, 0x8000);
    // A third argument gives the status step a value too.
    EXPECT_TRUE(steps[1].bHasValue);
    EXPECT_EQ(steps[1].value, 7u);
    // The event number is kept in status, and the comment after "#" is dropped.
    EXPECT_EQ(steps[2].status, 4);
    EXPECT_EQ(steps[3].limit, 8);
    // Escaped quotes are unescaped, and a "#" inside quotes is kept as text.
    EXPECT_EQ(steps[4].text, "hot \"pump\" # 2");
    // The year is kept as its last two digits, 2024 becoming 24.
    EXPECT_EQ(steps[5].time, (PlcTime{24, 2, 29, 23, 59, 58}));
    // Digits are read in pairs, so "0000" gives two bytes and the line six.
    EXPECT_EQ(steps[6].bytes, (std::vector<uint8_t>{0x7F, 5, 0, 0, 0, 0}));
    EXPECT_EQ(steps[7].perSecond, 50u);
    EXPECT_EQ(steps[7].count, 10u);
    EXPECT_EQ(steps[7].object, 101);
    // Station 5, the current one when the rate step was read.
    EXPECT_EQ(steps[7].station, 5);
}

TEST(ScenarioParser, FileTransferSettingsAndSteps) {
    ScenarioParser parser = Fixture();
    // Defining station 8 makes it current, so the files steps are its own.
    for (const char* pszLine : {"station 8 bus1 files=received filesap=30", "files refuse",
                                "files accept", "files error 4", "files fail-chunk 2"}) {
        ASSERT_EQ(parser.ParseLine(pszLine), std::nullopt) << pszLine;
    }
    const Scenario scenario = parser.Take();
    EXPECT_EQ(scenario.stations[2].files, std::filesystem::path("received"));
    EXPECT_EQ(scenario.stations[2].fileSap, 30);
    // A station without files= has no folder.
    EXPECT_FALSE(scenario.stations[0].files);
    const std::pair<FilesRule, uint32_t> kRules[] = {{FilesRule::kRefuse, 0},
                                                     {FilesRule::kAccept, 0},
                                                     {FilesRule::kError, 4},
                                                     {FilesRule::kFailChunk, 2}};
    ASSERT_EQ(scenario.steps.size(), std::size(kRules));
    for (size_t i = 0; i < std::size(kRules); ++i) {
        EXPECT_EQ(scenario.steps[i].kind, StepKind::kFiles);
        EXPECT_EQ(scenario.steps[i].station, 8);
        EXPECT_EQ(scenario.steps[i].files, kRules[i].first) << i;
        // The stage or chunk is kept in value, 0 for refuse and accept.
        EXPECT_EQ(scenario.steps[i].value, kRules[i].second) << i;
    }
}

TEST(ScenarioParser, BadLinesSayWhy) {
    struct Case {
        const char* pszLine;
        const char* pszReason;
    };
    const Case kCases[] = {
        {"jump 3", "unknown step \"jump\""},
        {"station 5 bus1", "station 5 is defined twice"},
        {"station 127 bus1", "the address must be 0 to 126"},
        {"station 7 bus/1", "bad bus name \"bus/1\""},
        {"station 7 a,b,c", "a station is on one or two buses"},
        {"station 7 bus1 driver=7", "the driver has the station's address"},
        {"station 7 bus1 saps=3,64", "a SAP must be 0 to 63"},
        {"station 7 bus1 send=fast", "send must be sda or sdn"},
        {"station 7 bus1 colour=red", "unknown setting \"colour\""},
        {"object 100 int 1", "object 100 is defined twice"},
        {"object 102 double 1", "the form is float or int"},
        {"object 102 int 2147483648", "bad int value \"2147483648\""},
        {"object 102 float 1e39", "bad float value \"1e39\""},
        {"value 100 nan", "bad float value \"nan\""},
        {"value 100 1.5x", "bad float value \"1.5x\""},
        {"value 999 1", "no object \"999\""},
        {"value 100", "value takes 2 arguments"},
        {"status 100 1 2 3", "status takes 2 or 3 arguments"},
        {"limit 100 9 1", "the limit number must be 1 to 8"},
        {"string 100 \"open", "unclosed quote"},
        {"time 2024-13-01 00:00:00", "usage: time [YYYY-MM-DD hh:mm:ss]"},
        {"send 7F 05 00", "a telegram has 6 to 246 bytes"},
        {"send 7F 05 00 00 00 0G", "send takes pairs of hexadecimal digits"},
        {"wait soon", "the time must be 0 to 3600000"},
        {"rate 10 5", "usage: rate N/s COUNT [OBJ]"},
        {"rate 10/s 5 999", "no object \"999\" of this station"},
        {"cut bus9", "station 5 is not on bus bus9"},
        {"end now", "end takes nothing"},
        {"use 9", "no station 9"},
        {"files refuse", "station 5 has no files= folder"},
        {"station 7 bus1 files=", "files needs a folder"},
        {"station 7 bus1 files=in filesap=3", "filesap must not be one of saps"},
    };
    // Each case gets a fresh fixture, so a line is judged against stations 5 and 6, objects 100
    // and 101, and station 5 current.
    for (const Case& c : kCases) {
        ScenarioParser parser = Fixture();
        EXPECT_EQ(parser.ParseLine(c.pszLine), c.pszReason) << c.pszLine;
    }
    ScenarioParser empty;
    // With no station, an unknown object is what is reported first.
    EXPECT_EQ(empty.ParseLine("value 1 1"), "no object \"1\"");
    EXPECT_EQ(empty.ParseLine("wait 10"), "wait before any station");
    EXPECT_EQ(empty.ParseLine("object 1 int 1"), "object before any station");
    const char* const kFilesUsage = "usage: files refuse|accept|error 1..4|fail-chunk CHUNK";
    // Station 8 has a files folder, so the lines after it fail only on their arguments.
    EXPECT_EQ(empty.ParseLine("station 8 bus1 files=in"), std::nullopt);
    EXPECT_EQ(empty.ParseLine("files error 5"), "the stage must be 1 to 4");
    // Any chunk number a 32-bit value holds is allowed except 0.
    EXPECT_EQ(empty.ParseLine("files fail-chunk 0"), "the chunk must be 1 to 4294967295");
    EXPECT_EQ(empty.ParseLine("files now"), kFilesUsage);
    EXPECT_EQ(empty.ParseLine("files refuse 2"), kFilesUsage);
}

TEST(ScenarioParser, LoadNamesFileAndLine) {
    const TempDir tempDir;
    const std::filesystem::path& dir = tempDir.Path();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir / "bad.txt") << "station 5 bus1\n\nvalue 1 2\n";
    std::ofstream(dir / "empty.txt") << "# nothing\n";
    const auto bad = LoadScenario(dir / "bad.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_EQ(std::get<std::string>(bad), (dir / "bad.txt").string() + ":3: no object \"1\"");
    // A file with only comments loads no station, and the message then has no line number.
    const auto empty = LoadScenario(dir / "empty.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(empty));
    EXPECT_EQ(std::get<std::string>(empty),
              (dir / "empty.txt").string() + ": no station is defined");
}

}  // namespace
}  // namespace plcsim
