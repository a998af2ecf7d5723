// Cutting a process's table writes short through the engine's I/O seam, and reading what a cut
// left: the crash tests of the engine and of the programs that rebuild tables share these.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xbase/xbase_api.h"
#include "xbase/xbase_seam.h"

namespace xbase::test {

enum class Cut { kKill, kFail };

// Counts the steps (writes, truncations and renames) of a process; from step limit + 1 on it
// kills the process or lets the steps fail.
struct StepCounter {
    long steps = 0;
    long limit = -1;  // no cut
    Cut cut = Cut::kKill;

    bool allow();
};

// Every file cb opens from now on, and every rename, counts a step of counter.
void installCuts(CODE4& cb, StepCounter& counter);

// A record as the check sees it: deletion mark, then each field as NAME=value.
using Record = std::vector<std::string>;

// The records of table in record order; "the table does not open" or a read error in error.
std::vector<Record> readAll(const std::string& table, std::string& error);

// Exit status and output (standard error included) of a command.
int run(const std::string& command, std::string& output);

int xbcheck(const std::string& table, std::string& output);

// The checkers of the formats that share no code with the engine (shared/formats/tools), where
// the machine has them.
bool independentCheckersInstalled();

// What the independent checkers say against the table and its index; empty when both pass.
std::string independentChecks(const std::string& table);

}  // namespace xbase::test
