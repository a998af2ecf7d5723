// Files a conversion writes under a passing name before they take the real one. A stop signal
// (SIGINT, SIGTERM) removes those of them that still exist before the program ends, so that an
// interrupted conversion leaves neither a half-written file nor a changed old one behind.
#pragma once

#include <csignal>
#include <filesystem>

// Routes SIGINT and SIGTERM to the removal of the registered files; the program then ends by
// the signal as it would have without it.
void InstallPassingFileRemoval();

// Registers the path for removal by a stop signal while the object lives; it does not remove
// the file itself. Up to kMaxPassingFiles paths at a time; beyond that a path is not registered.
class PassingFile {
public:
    explicit PassingFile(const std::filesystem::path& path);
    ~PassingFile();
    PassingFile(const PassingFile&) = delete;
    PassingFile& operator=(const PassingFile&) = delete;

private:
    int _nSlot = -1;
};

inline constexpr int kMaxPassingFiles = 4;

// Holds SIGINT and SIGTERM back while it lives: a step of several renames is not cut in half.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t _previous;
};
