// A pseudo-terminal pair standing in for a serial device: programs open the slave by its path,
// and what they write arrives at the master. Like a real line it ignores parity and character
// size; its buffer holds some 16 KiB before a writer has to wait.
#pragma once

#include <string>

namespace plat {

class PseudoTerminal {
public:
    // Creates the pair. The object keeps a descriptor of the slave open itself, so the terminal
    // does not hang up between the programs that open and close it; tests look at the slave's
    // settings through it.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return slave_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int SlaveFd() const { return slave_; }
    // Bytes written here arrive at the slave as received bytes.
    int MasterFd() const { return master_; }

    // What arrives at the master until nothing more came for ulQuietMs.
    std::string ReadUntilQuiet(unsigned long ulQuietMs) const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace plat
