// Runs the Tabulon executable as a user would, standard input at its end, and collects its
// standard output and standard error in one text.
#pragma once

#include <string>
#include <vector>

struct TabulonRun {
    std::string strOutput;
    // 128 + the signal when one ended it; -1 when it did not start or did not end in time.
    int nExitCode = -1;
};

// Tabulon starts in strDir.
TabulonRun RunTabulon(const std::vector<std::string>& vecArgs, const std::string& strDir);
