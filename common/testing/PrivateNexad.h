// A process-data server of one test's own: its project, socket and shared memory apart from the
// user's server and from every other test's. Used by the tests of the programs that attach to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "TestProcess.h"

// Points NEXA_DIR at dir/nexa and NEXA_MEM_NAME at dir's own name, for this process and for every
// program it starts afterwards. dir's name must be unique (a TempDir's is).
void UsePrivateNexa(const std::filesystem::path& dir);

class PrivateNexad {
public:
    // Writes strProject to dir/plant.do and starts the server on it with standard output and
    // error in dir/nexad.out and dir/nexad.err. UsePrivateNexa(dir) must come first.
    PrivateNexad(const std::filesystem::path& program, const std::filesystem::path& dir,
                 const std::string& strProject);
    // Stops the server with SIGTERM (killing it when it has not ended within 5 s) and drops this
    // process's operator connection, so that the next test connects afresh.
    ~PrivateNexad();
    PrivateNexad(const PrivateNexad&) = delete;
    PrivateNexad& operator=(const PrivateNexad&) = delete;

    bool Started() const { return process_.Started(); }
    // True once the server answers an operator's listing within the time; this process stays
    // connected then. A socket alone is not enough: the project may still be loading.
    bool Answers(uint32_t ulTimeoutMs = 15000);
    // What the server wrote to standard error, for failure messages.
    std::string Errors() const;

private:
    std::filesystem::path dir_;
    TestProcess process_;
};
