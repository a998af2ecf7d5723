// Runs a program of the build the way a user would, with standard input at its end, and
// collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int exitCode = -1;
};

// Runs program with args (argv[0] is added). The debug file is switched off for the child.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);
