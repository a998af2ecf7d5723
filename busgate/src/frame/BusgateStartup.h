// The driver's start from reading the configuration to the running threads.
#pragma once

#include <filesystem>

#include "BusgateCommandLine.h"

// Reads and checks the configuration, attaches to the server, creates the rings, opens the buses,
// writes a changed configuration back and starts the threads. Every failure is fatal: it prints
// its message, runs the shut-down and ends the program.
void StartDriver(const BusgateCommandLine& commandLine, const std::filesystem::path& configFile);
