// Runs the Tabulon executable as a user would, standard input at its end, and collects its
// standard output and standard error in one text.
#pragma once

#include <string>
#include <vector>

struct TabulonRun {
    std::string strOutput;
    int nExitCode = -1;
};

TabulonRun RunTabulon(const std::vector<std::string>& vecArgs, const std::string& strDir);
