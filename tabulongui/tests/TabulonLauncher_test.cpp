/*
 * Runs the launcher against two small shell scripts, named Tabulon and term, written into a fresh
 * folder. A file text full of shell characters must arrive as one unchanged argument, both
 * detached and through "-e". The tests also check that detached output lands in the log and how
 * CommandLineText quotes. They cover how FindTerminal reads the environment and that a missing
 * program is reported rather than started.
 */
#include "TabulonLauncher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ProcessEnd.h"
#include "TestEnvironment.h"
#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

// The shell characters that must reach Tabulon as text, not be interpreted.
constexpr const char* kAwkwardFile = "my \"old\" 'table' $(touch PWNED) `id` ; *.dbf";

void WriteScript(const fs::path& file, const std::string& strBody) {
    std::ofstream(file) << "#!/bin/sh\n" << strBody;
    // owner_all replaces the permission bits with read, write and execute for the owner alone.
    // That is enough for the launcher's executable check and for running the script.
    fs::permissions(file, fs::perms::owner_all);
}

// A stand-in for Tabulon that writes each argument on a line of args.txt and a line to each
// output stream; and a terminal that runs the command after -e.
struct FakePrograms {
    fs::path folder;
    fs::path tabulon;
    fs::path terminal;

    explicit FakePrograms(const char* pszName) : folder(FreshFolder(pszName)) {
        tabulon = folder / "Tabulon";
        terminal = folder / "term";
        // The script cds to its own folder so its files land there. It writes args.tmp first and
        // renames it last, so args.txt appears only once every line is written.
        WriteScript(tabulon,
                    "cd \"$(dirname \"$0\")\"\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
                    "echo to-stdout; echo to-stderr >&2\n"
                    "mv args.tmp args.txt\n");
        // The script exits with 9 unless the first word is -e, then runs the remaining words
        // unchanged as the command and its arguments.
        WriteScript(terminal, "[ \"$1\" = -e ] || exit 9\nshift\nexec \"$@\"\n");
    }
};

CTabulonGuiValues AwkwardValues() {
    CTabulonGuiValues values;
    values.m_strFile = kAwkwardFile;
    values.m_bPreserveDeleted = true;
    values.m_bLeaveOpen = true;
    return values;
}

TEST(TabulonLauncher, FileTextReachesTabulonAsOneArgumentInEitherWindow) {
    // The same values are started once detached and once through term. Only the log expectations
    // differ between the two runs.
    for (const bool bTerminal : {false, true}) {
        const FakePrograms fake(bTerminal ? "launch-terminal" : "launch-detached");
        TabulonStart start = PlanTabulonStart(fake.tabulon.string(), AwkwardValues(),
                                              bTerminal ? fake.terminal.string() : "");
        const StartResult result = StartTabulon(start);
        ASSERT_TRUE(result.pid) << result.strError;
        ASSERT_TRUE(WaitForProcessEnd(*result.pid, 20000));
        ASSERT_TRUE(fs::exists(fake.folder / "args.txt")) << "terminal " << bTerminal;

        EXPECT_EQ(ReadWholeFile(fake.folder / "args.txt"),
                  std::string(kAwkwardFile) + "\n/preserve-deleted\n/wait\n");
        // No file appears from the $(...) text, which shows that no shell interpreted it.
        EXPECT_FALSE(fs::exists(fake.folder / "PWNED"));
        EXPECT_EQ(start.bInTerminal, bTerminal);
        if (bTerminal) {
            EXPECT_EQ(start.strLogFile, "");
        } else {
            // Detached, both output streams land in a new log in the private temporary folder.
            EXPECT_EQ(fs::path(start.strLogFile).parent_path(), TestFolder() / "tmp");
            EXPECT_EQ(ReadWholeFile(start.strLogFile), "to-stdout\nto-stderr\n");
        }
    }
}

TEST(TabulonLauncher, CommandLineTextQuotesWhatAShellWouldSplit) {
    TabulonStart start;
    start.strProgram = "/opt/tessera/Tabulon";
    start.args = {"data/orders.dbf", "/r"};
    EXPECT_EQ(CommandLineText(start), "/opt/tessera/Tabulon data/orders.dbf /r");
    start.args = {"it's *.dbf", ""};
    // The empty argument becomes '' so a shell still reads it as a word.
    EXPECT_EQ(CommandLineText(start), "/opt/tessera/Tabulon 'it'\\''s *.dbf' ''");
    start = PlanTabulonStart("/x/Tabulon", AwkwardValues(), "/usr/bin/xterm");
    EXPECT_EQ(CommandLineText(start),
              "/usr/bin/xterm -e /x/Tabulon 'my \"old\" '\\''table'\\'' $(touch PWNED) `id` ; "
              "*.dbf' /preserve-deleted /wait");
}

TEST(TabulonLauncher, TerminalComesFromTheVariableOrTheDesktop) {
    const FakePrograms fake("find-terminal");
    // This passes only when neither display variable nor kTerminalVariable is set in the test
    // environment.
    EXPECT_EQ(FindTerminal(), "");  // no display, no variable

    setenv(kTerminalVariable, fake.terminal.c_str(), 1);
    EXPECT_EQ(FindTerminal(), fake.terminal.string());
    setenv(kTerminalVariable, (fake.folder / "missing").c_str(), 1);
    EXPECT_EQ(FindTerminal(), "");
    setenv(kTerminalVariable, "sh", 1);  // a name is searched in PATH
    // "sh" has no slash, so it is searched in PATH and comes back as an absolute path.
    EXPECT_TRUE(fs::path(FindTerminal()).is_absolute());
    // Unset so that later tests in this process see no terminal variable.
    unsetenv(kTerminalVariable);
}

TEST(TabulonLauncher, MissingTabulonIsReportedNotStarted) {
    const fs::path folder = FreshFolder("missing");
    // Nothing exists at that path, so the start fails and no pid is given.
    TabulonStart start = PlanTabulonStart((folder / "Tabulon").string(), AwkwardValues(), "");
    const StartResult result = StartTabulon(start);
    EXPECT_FALSE(result.pid);
    EXPECT_NE(result.strError.find("cannot start " + (folder / "Tabulon").string()),
              std::string::npos)
        << result.strError;
}

}  // namespace
