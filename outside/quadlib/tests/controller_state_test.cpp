// The state file: its text form and changes made by several processes at once.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quad_dir.h"

namespace {

using quad::ControllerState;

// Lines are grouped by stack, which is why cell 1.1 comes before the stack 8 error line in the
// expected text.
TEST(ControllerStateText, KeepsEverythingThroughTextAndLeavesQuietCellsOut) {
    ControllerState state = quad::NewControllerState(3);
    state.passive = true;
    state.inits = 2;
    state.exits = 1;
    state.reads = 77;
    state.StackNo(8).error = 131;
    state.CellNo(1, 1) = {-5, 0};
    state.CellNo(8, 180) = {2147483647, -1};
    const std::string text = quad::FormatControllerState(state);
    EXPECT_EQ(text,
              "config 1 1 1 1 1 1 1 1\n"
              "serial 3001 3002 3003 3004 3005 3006 3007 3008\n"
              "passive 1\ninits 2\nexits 1\nreads 77\n"
              "cell 1.1 -5 0\n"
              "stack 8 error 131\n"
              "cell 8.180 2147483647 -1\n");
    const auto parsed = quad::ParseControllerState(text);
    ASSERT_TRUE(parsed);
    // Parsing and then formatting again must give the same text.
    EXPECT_EQ(quad::FormatControllerState(*parsed), text);
}

TEST(ControllerStateText, RefusesMalformedStates) {
    const std::string good = quad::FormatControllerState(quad::NewControllerState(1));
    // Each text is refused for its own reason: cell 1.0 is below the cell range, "x" is not a
    // number, a second error line for stack 2 is a repeat, and "tilt" is an unknown key.
    const std::vector<std::string> bad = {
        "",                                // nothing at all
        good + "inits 4\n",                // a single item twice
        good.substr(good.find('\n') + 1),  // config missing
        good + "cell 9.1 1 0\n",           // stack out of range
        good + "cell 1.181 1 0\n",         // cell out of range
        good + "cell 1.0 1 0\n",
        good + "cell 1.2 1\n",  // flags missing
        good + "cell 1.2 x 0\n",
        good + "cell 1.2 4294967296 0\n",  // beyond 32 bits
        good + "stack 2 error 99\n",       // below the stack error numbers
        good + "stack 2 error 101\nstack 2 error 102\n",
        good + "tilt 1\n",
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(quad::ParseControllerState(text)) << text;
    }
    std::string passive = good;
    // "passive 0" is 9 characters long; only 0 and 1 are valid values.
    passive.replace(passive.find("passive 0"), 9, "passive 2");
    EXPECT_FALSE(quad::ParseControllerState(passive));
}

using ControllerStateFile = QuadDir;

// Four forked children each add 40 reads under the lock; a lost update would leave fewer than 160.
TEST_F(ControllerStateFile, ChangesFromSeveralProcessesAreNeverLost) {
    const auto path = Controller(1);
    ASSERT_TRUE(quad::ResetControllerState(path, quad::NewControllerState(1)));
    constexpr int kProcesses = 4;
    constexpr int kChanges = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kChanges; ++i) {
                ok = ok && quad::UpdateControllerState(path, [](ControllerState& state) {
                         ++state.reads;
                         return true;
                     });
            }
            // _Exit ends the child without running the test framework's exit handlers, which
            // belong to the parent.
            std::_Exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto state = quad::LoadControllerState(path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->reads, static_cast<uint32_t>(kProcesses * kChanges));
}

TEST_F(ControllerStateFile, ARefusedChangeOrAnInvalidFileLeavesTheFileAlone) {
    const auto path = Controller(2);
    ASSERT_TRUE(quad::ResetControllerState(path, quad::NewControllerState(2)));
    // A refused change still returns true, and the stored reads stay 0.
    EXPECT_TRUE(quad::UpdateControllerState(path, [](ControllerState& state) {
        state.reads = 9;
        return false;
    }));
    EXPECT_EQ(quad::LoadControllerState(path)->reads, 0u);
    // Controller 5 has no file, so the update fails at the load and must not create a file either.
    EXPECT_FALSE(quad::UpdateControllerState(Controller(5), [](ControllerState&) { return true; }));
    EXPECT_FALSE(std::filesystem::exists(Controller(5)));
}

}  // namespace
