// Starting programs and scripts with argument vectors, and waiting for them.
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "TempDir.h"

namespace {

// Nothing when the spawn fails, else the child's status as WaitProcess reports it.
std::optional<int> RunToEnd(const std::filesystem::path& program,
                            const std::vector<std::string>& args) {
    const auto pid = plat::SpawnProcess(program, args);
    if (!pid) return std::nullopt;
    return plat::WaitProcess(*pid, plat::kWaitForever);
}

TEST(Spawn, ExitCodesAndSignals) {
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "exit 0"}), 0);
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "exit 255"}), 255);
    // Death by a signal comes back as 128 plus its number, as a shell reports it.
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM);
}

TEST(Spawn, ProgramPathIsExact) {
    errno = 0;
    EXPECT_FALSE(plat::SpawnProcess("/nonexistent/program", {}).has_value());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(plat::SpawnProcess("sh", {"-c", "exit 0"}).has_value());  // PATH is not searched
}

TEST(Spawn, TimeOutThenKill) {
    const auto pid = plat::SpawnProcess("/bin/sleep", {"30"});
    ASSERT_TRUE(pid.has_value());
    errno = 0;
    // The child still sleeps, so a 50 ms wait gives nothing and sets ETIMEDOUT.
    EXPECT_FALSE(plat::WaitProcess(*pid, 50).has_value());
    EXPECT_EQ(errno, ETIMEDOUT);
    kill(*pid, SIGKILL);
    // The kill shows as 128 + SIGKILL; a further wait on the same id finds no child and sets
    // ECHILD.
    EXPECT_EQ(plat::WaitProcess(*pid, 10000), 128 + SIGKILL);
    EXPECT_FALSE(plat::WaitProcess(*pid, 0).has_value());  // reaped already
    EXPECT_EQ(errno, ECHILD);
}

TEST(Spawn, ScriptGetsArgumentsVerbatim) {
    TempDir dir;
    const auto script = dir.Path() / "shutdownNEXA.sh";
    const auto out = dir.Path() / "out.txt";
    // The script writes each argument followed by '|' to the file named by its first argument and
    // exits with 7.
    std::ofstream(script) << "printf '%s|' \"$@\" > \"$1\"\nexit 7\n";
    // Blanks, a ';' command and a $(...) substitution must all stay one literal argument.
    const std::string tricky = "a b; touch " + (dir.Path() / "pwned").string() + " $(id)";
    const auto pid = plat::SpawnScript(script, {out.string(), tricky, ""});
    ASSERT_TRUE(pid.has_value());
    EXPECT_EQ(plat::WaitProcess(*pid, plat::kWaitForever), 7);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    // The empty argument shows as the final "||", and no "pwned" file means nothing in the
    // argument was run.
    EXPECT_EQ(text.str(), out.string() + "|" + tricky + "||");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned"));
}

TEST(Spawn, ChildStartsWithDefaultSignalActions) {
    signal(SIGPIPE, SIG_IGN);
    // A shell started with SIGPIPE ignored cannot catch it again; this one must be able to.
    EXPECT_EQ(RunToEnd("/bin/sh", {"-c", "trap 'exit 5' PIPE; kill -PIPE $$; exit 0"}), 5);
    // Restores the default so later tests start with it.
    signal(SIGPIPE, SIG_DFL);
}

}  // namespace
