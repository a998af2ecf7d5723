// The library calls as a driver makes them, against simulated controllers.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "quad_dir.h"
#include "quadlib/quadlib.h"

namespace {

using quad::ControllerState;

class QuadlibCalls : public QuadDir {
protected:
    void SetUp() override {
        QuadDir::SetUp();
        // Every test starts from a fresh controller 1.
        ASSERT_TRUE(quad::ResetControllerState(Controller(1), quad::NewControllerState(1)));
    }
    void TearDown() override {
        // The result is ignored, because a test that already called Exit gets QUAD_ERR_NOT_OPEN
        // here.
        Exit(1);
        QuadDir::TearDown();
    }
    // value() throws when the state is missing or invalid, failing the test.
    ControllerState State() const { return quad::LoadControllerState(Controller(1)).value(); }

    std::array<int32_t, QUAD_CONFIG_WORDS> config_{};
    std::array<int32_t, QUAD_SERIAL_WORDS> serial_{};
    std::array<int32_t, QUAD_CELLS> cells_{};
    std::array<int32_t, QUAD_CELLS> flags_{};
};

TEST_F(QuadlibCalls, ADriverSessionFromInitToExit) {
    ASSERT_TRUE(quad::UpdateControllerState(Controller(1), [](ControllerState& state) {
        state.CellNo(2, 1) = {42, 0};
        state.CellNo(2, 3) = {-7, 0x11};
        state.CellNo(2, 4) = {99, 0};  // beyond the cells asked for
        return true;
    }));
    ASSERT_EQ(Init(1), QUAD_OK);
    ASSERT_EQ(GetConfig(config_.data(), serial_.data(), 1), QUAD_OK);
    EXPECT_EQ(serial_[0], 1001);
    EXPECT_EQ(serial_[7], 1008);
    ASSERT_EQ(SetConfigPassive(config_.data(), serial_.data(), 1), QUAD_OK);
    ASSERT_EQ(StartStack(2, 2, 1), QUAD_OK);
    // 555 marks the entries that GetCellValues must leave untouched.
    cells_.fill(555);
    ASSERT_EQ(GetCellValues(2, 3, cells_.data(), flags_.data(), 1), QUAD_OK);
    EXPECT_EQ(cells_[0], 42);
    // Cell 2.2 was never set, so it reads 0.
    EXPECT_EQ(cells_[1], 0);
    EXPECT_EQ(cells_[2], -7);
    EXPECT_EQ(flags_[2], 0x11);
    EXPECT_EQ(cells_[3], 555);
    ASSERT_EQ(Exit(1), QUAD_OK);

    const ControllerState state = State();
    EXPECT_TRUE(state.passive);
    EXPECT_EQ(state.inits, 1u);
    EXPECT_EQ(state.exits, 1u);
    // Only GetCellValues counts as a read; GetConfig and StartStack write nothing.
    EXPECT_EQ(state.reads, 1u);
    // After Exit, the controller is closed for this process.
    EXPECT_EQ(GetCellValues(2, 3, cells_.data(), flags_.data(), 1), QUAD_ERR_NOT_OPEN);
}

TEST_F(QuadlibCalls, AFailingStackAnswersWithItsNumberAndLeavesTheCellsAlone) {
    ASSERT_TRUE(quad::UpdateControllerState(Controller(1), [](ControllerState& state) {
        state.StackNo(3).error = 117;
        state.CellNo(3, 1) = {8, 0};
        return true;
    }));
    ASSERT_EQ(Init(1), QUAD_OK);
    EXPECT_EQ(StartStack(3, 3, 1), 117);
    cells_.fill(555);
    EXPECT_EQ(GetCellValues(3, 1, cells_.data(), flags_.data(), 1), 117);
    EXPECT_EQ(cells_[0], 555);
    // The failed read was still counted, because GetCellValues writes back on error.
    EXPECT_EQ(State().reads, 1u);

    ASSERT_TRUE(quad::UpdateControllerState(Controller(1), [](ControllerState& state) {
        state.StackNo(3).error = QUAD_OK;
        return true;
    }));
    EXPECT_EQ(GetCellValues(3, 1, cells_.data(), flags_.data(), 1), QUAD_OK);
    EXPECT_EQ(cells_[0], 8);
}

TEST_F(QuadlibCalls, RefusesWhatNoControllerWouldAccept) {
    EXPECT_EQ(GetConfig(config_.data(), serial_.data(), 1), QUAD_ERR_NOT_OPEN);
    EXPECT_EQ(Exit(1), QUAD_ERR_NOT_OPEN);
    // No state file exists for controller 4.
    EXPECT_EQ(Init(4), QUAD_ERR_NO_CONTROLLER);
    ASSERT_EQ(Init(1), QUAD_OK);

    struct Case {
        int iStack;
        int iCells;
        int nExpected;
    };
    for (const Case& c :
         {Case{0, 1, QUAD_ERR_ARGUMENT}, Case{9, 1, QUAD_ERR_ARGUMENT},
          Case{1, 0, QUAD_ERR_ARGUMENT}, Case{1, 181, QUAD_ERR_ARGUMENT}, Case{8, 180, QUAD_OK}}) {
        EXPECT_EQ(GetCellValues(c.iStack, c.iCells, cells_.data(), flags_.data(), 1), c.nExpected)
            << c.iStack << " " << c.iCells;
    }
    EXPECT_EQ(StartStack(1, 9, 1), QUAD_ERR_ARGUMENT);
    EXPECT_EQ(GetCellValues(1, 1, nullptr, flags_.data(), 1), QUAD_ERR_ARGUMENT);

    ASSERT_EQ(GetConfig(config_.data(), serial_.data(), 1), QUAD_OK);
    // Changing one serial word is enough for a mismatch; the file stays not passive.
    serial_[4] = 4711;
    EXPECT_EQ(SetConfigPassive(config_.data(), serial_.data(), 1), QUAD_ERR_SERIAL_MISMATCH);
    EXPECT_FALSE(State().passive);

    ::unsetenv(quad::kDirVariable);
    // The controller is still open in this process, yet without QUADSIM_DIR no state can be found.
    EXPECT_EQ(GetConfig(config_.data(), serial_.data(), 1), QUAD_ERR_NO_CONTROLLER);
}

// A writer keeps the cells of stack 1 all equal to one changing number; every read must see
// them equal, whatever moment it hits.
TEST_F(QuadlibCalls, ReadsNeverSeeAHalfWrittenState) {
    const auto path = Controller(1);
    // The forked writer loops until it is killed, exiting with 1 if an update fails.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int32_t n = 1;; ++n) {
            const bool ok = quad::UpdateControllerState(path, [n](ControllerState& state) {
                for (quad::Cell& cell : state.stacks[0].cells) cell.value = n;
                return true;
            });
            if (!ok) std::_Exit(1);
        }
    }
    ASSERT_EQ(Init(1), QUAD_OK);
    int nTorn = 0;
    int nErrors = 0;
    for (int i = 0; i < 300; ++i) {
        // Unlocked reads as StartStack makes them, and the locked ones of GetCellValues.
        const auto state = quad::LoadControllerState(path);
        // GetCellValues takes the lock and writes back, competing with the writer; an invalid load
        // would show up as an error.
        if (!state || GetCellValues(1, QUAD_CELLS, cells_.data(), flags_.data(), 1) != QUAD_OK) {
            ++nErrors;
            continue;
        }
        for (const quad::Cell& cell : state->stacks[0].cells) {
            // Each read of the file and each call's cells must hold one single value, which shows
            // the state was never half-written.
            nTorn += cell.value != state->stacks[0].cells[0].value ? 1 : 0;
        }
        for (int32_t value : cells_) nTorn += value != cells_[0] ? 1 : 0;
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(nErrors, 0);
    EXPECT_EQ(nTorn, 0);
}

}  // namespace
