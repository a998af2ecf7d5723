// The real Mainsguard against a simulated UPS: command line, texts and exit codes.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "TestProcess.h"
#include "test_support.h"

namespace {

// Banner that every run prints first. The product name comes from the simulated UPS, so it matches
// the product each test gives SetUps.
const std::string kHead = "Mainsguard V1.2\n\t\t Wardex : Test UPS\n\n";
const std::string kInitialised = "Wardex initialized\n\n";
// Text for a shutdown call while no server holds the shared memory; it goes with exit code 2
// (kExitNotLoaded).
const std::string kNotLoadedAtShutdown =
    "NEXA is currently NOT loaded.\n\nYou can shutdown your workstation now.\n";
const std::string kUnloading =
    "NEXA is currently loaded, shutdown is in progress\n\n"
    "Trying to unload the NEXA .........\n\n"
    "This will take about 1 Minute\n\n";
// Usage text for a malformed time argument, printed before the UPS is touched; the run then ends
// with exit code 3.
const std::string kUsage =
    "Usage : Mainsguard /TS=xxx\t(Shutdowntime)\n"
    "Usage : Mainsguard /TP=xxx\t(Powerfailtime)\n\t\txxx = time until shutdown in seconds\n\n"
    "press any key to abort\n";

struct Outcome {
    int exitCode;
    std::string output;
};

class MainsguardProgram : public WatcherTest {
protected:
    // args are words separated by blanks, as a shell would split them.
    Outcome Run(const std::string& args, const std::filesystem::path& state) {
        std::vector<std::string> words;
        std::istringstream in(args);
        // Words are split on whitespace only, so a test cannot pass an argument that contains a
        // blank.
        for (std::string word; in >> word;) words.push_back(word);
        const std::filesystem::path captureDir = dir_ / "capture";
        std::filesystem::create_directories(captureDir);
        // The spawned program finds the UPS state through WARDEX_STATE and shutdownNEXA.sh under
        // TESSERA_DIR. Both are set in this process only around the run, so the next test starts
        // without them.
        setenv("WARDEX_STATE", state.c_str(), 1);
        setenv("TESSERA_DIR", dir_.c_str(), 1);
        const ProgramRun run = RunAndCapture(MAINSGUARD_EXE, words, captureDir, 120000, true);
        unsetenv("WARDEX_STATE");
        unsetenv("TESSERA_DIR");
        return {run.exitCode, run.out};
    }
    Outcome Run(const std::string& args) { return Run(args, statePath_); }
};

// The UPS calls for a shutdown at once and no server runs, so every accepted command line ends
// with exit code 2 right after the times are handled.
TEST_F(MainsguardProgram, CommandLineRules) {
    struct Case {
        const char* args;
        std::string expectedOutput;
        int expectedExit;
        uint16_t storedShutdownTime;
        uint16_t storedPowerFailTime;
    };
    // In the empty row both times become 30 and are stored. /TS=70000 expects 4464, which is 70000
    // − 65536, the value cut to 16 bits. In the /XS row the stored shutdown time 45 is the UPS's
    // current one, stored along with the new power-fail time. In the /TP=20 /TS= row the first
    // time is echoed before the usage text, yet nothing is stored, because the run stops before
    // "Wardex initialized".
    const Case cases[] = {
        {"",
         kHead +
             "Mainsguard has been startet without parameters.\n"
             "Shutdowntime and Powerfailtime have both been set to 30 seconds.\n\n" +
             kInitialised + kNotLoadedAtShutdown,
         2, 30, 30},
        // The UPS already has 45 s: nothing set, nothing stored.
        {"/TS=45", kHead + "Shutdowntime = 45 seconds\n" + kInitialised + kNotLoadedAtShutdown, 2,
         30, 30},
        {"/TS=70000",
         kHead + "Shutdowntime = 4464 seconds\n" + kInitialised +
             "Shutdowntime has been set to 4464 seconds\n\n" + kNotLoadedAtShutdown,
         2, 4464, 30},
        // Other letters are ignored and a third argument is not looked at.
        {"/XS=10 -TP=20 /TS",
         kHead + "Powerfailtime = 20 seconds\n" + kInitialised +
             "Powerfailtime has been set to 20 seconds\n\n" + kNotLoadedAtShutdown,
         2, 45, 20},
        {"/TS45", kHead + kUsage, 3, 30, 30},
        {"/T=5", kHead + kUsage, 3, 30, 30},
        {"/TP=20 /TS=", kHead + "Powerfailtime = 20 seconds\n" + kUsage, 3, 30, 30},
    };
    // SetUps runs again for each case, so every row starts from shutdown time 45, shutdown status
    // 1 and the state's default stored times, 30 and 30.
    for (const Case& c : cases) {
        SetUps({.product = "Test UPS", .shutdownTime = 45, .shutdownStatus = 1});
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.output, c.expectedOutput) << "args: " << c.args;
        EXPECT_EQ(outcome.exitCode, c.expectedExit) << "args: " << c.args;
        EXPECT_EQ(Ups().storedShutdownTime, c.storedShutdownTime) << "args: " << c.args;
        EXPECT_EQ(Ups().storedPowerFailTime, c.storedPowerFailTime) << "args: " << c.args;
    }
}

// The shutdown status stays 0 and no server holds the memory, so the watch ends with exit code 0
// (kExitUnloaded).
TEST_F(MainsguardProgram, NoShutdownAndNoServerEndsAtOnce) {
    SetUps({.product = "Test UPS"});
    const Outcome outcome = Run("");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.output.ends_with(
        kInitialised + "The NEXA is currently NOT loaded.\nMainsguard will exit now.\n"))
        << outcome.output;
}

TEST_F(MainsguardProgram, WithoutAUpsTheStatusCannotBeRead) {
    // The state path names no file, so the library cannot be opened. The product name prints
    // empty, setting the time fails, reading the status fails and the run ends with exit code 1.
    const Outcome outcome = Run("/TS=60", dir_ / "no-such.state");
    EXPECT_EQ(outcome.output,
              "Mainsguard V1.2\n\t\t Wardex : \n\n"
              "Shutdowntime = 60 seconds\n"
              "Wardex could not be initialized !\n\n"
              "ERROR - Shutdowntime could not be set !"
              "ERROR RETRIEVING SHUTDOWNSTATUS !\n"
              "Press any key to exit the program\n");
    EXPECT_EQ(outcome.exitCode, 1);
}

TEST_F(MainsguardProgram, MissingShutdownScriptIsAnError) {
    SetUps({.product = "Test UPS", .shutdownStatus = 1});
    ASSERT_NO_FATAL_FAILURE(StartStandIn());
    const Outcome outcome = Run("");
    EXPECT_TRUE(outcome.output.ends_with(
        kInitialised + kUnloading + "\nPlease check whether \"shutdownNEXA.sh\" is located in " +
        dir_.string() +
        "/\n\n"
        "Press any key to exit the program\n"))
        << outcome.output;
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(server_->Holding());
}

// The script's failure status is said on standard error, next to the failure on the console.
TEST_F(MainsguardProgram, FailingShutdownScriptIsReportedWithItsStatus) {
    SetUps({.product = "Test UPS", .shutdownStatus = 1});
    // The script ends with status 7, which the expected output names in the watcher's own line
    // before the failure message.
    WriteScript("#!/bin/sh\nexit 7\n");
    ASSERT_NO_FATAL_FAILURE(StartStandIn());
    const Outcome outcome = Run("");
    EXPECT_TRUE(outcome.output.ends_with(kInitialised + kUnloading +
                                         "Mainsguard: " + (dir_ / "shutdownNEXA.sh").string() +
                                         " ended with exit status 7\n"
                                         "Failed unloading the NEXA !!!\n\n\n"))
        << outcome.output;
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(server_->Holding());
}

// The sample plant's server, unloaded by the example script through the nexa command (which
// prints its own line in between).
TEST_F(MainsguardProgram, ShutdownUnloadsTheRealServerThroughTheExampleScript) {
    SetUps({.product = "Test UPS", .shutdownStatus = 1});
    CopyScript(std::filesystem::path(EXAMPLES_DIR "/shutdownNEXA.sh"));
    ASSERT_NO_FATAL_FAILURE(StartNexad());
    // NEXA_BIN is set only around the run, so the example script reaches the built nexa command
    // and later tests do not inherit it.
    setenv("NEXA_BIN", NEXA_PATH, 1);
    const Outcome outcome = Run("/TP=15");
    unsetenv("NEXA_BIN");

    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(outcome.output.starts_with(kHead + "Powerfailtime = 15 seconds\n" + kInitialised +
                                           "Powerfailtime has been set to 15 seconds\n\n" +
                                           kUnloading))
        << outcome.output;
    EXPECT_NE(outcome.output.find("The NEXA has successfully been shut down !\n"
                                  "\tYou can shutdown your workstation now.\n"),
              std::string::npos)
        << outcome.output;
    // ServerLoaded looks at this test's private memory name, so false means the real server
    // released it through the script.
    EXPECT_FALSE(ServerLoaded());
}

}  // namespace
