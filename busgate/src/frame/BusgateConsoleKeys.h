// The keys of the driver's console as far as ending the driver goes: Esc, or the word "end" in any
// case followed by Enter. Other typed characters collect in a command buffer that Enter clears.
#pragma once

#include <string>

class BusgateConsoleKeys {
public:
    // Handles one key as plat::GetKey gives it; may set StopFlag.
    void Key(int nKey);

private:
    static constexpr size_t kCommandMax = 80;
    std::string _strCommand;
};
