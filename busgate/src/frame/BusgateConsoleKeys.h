// The keys of the driver's console. Esc, or the word "end" in any case followed by Enter, ends the
// driver; in a debug session (/D, /x) the other keys switch views, print the information page or
// the key list, toggle recording and send telegrams. Typed text collects in a command buffer that
// Enter serves and clears; while it holds text, the single-character keys are text too, so that
// "#1" or a raw telegram can be typed.
#pragma once

#include <cstdint>
#include <string>

// What keys do beyond the switches of g_debugView: the parts of the driver behind them.
class DebugActions {
public:
    virtual ~DebugActions() = default;
    virtual void ShowInformation() {}
    virtual void RequestInterrogation() {}
    virtual void ToggleRecording() {}
    // Marks station 11 as answered and alive on bus 0 and re-evaluates it.
    virtual void TestStation() {}
    // The 14-byte test telegram of block type 7 to bus address ucAddress.
    virtual void SendTestTelegram(uint8_t /*ucAddress*/) {}
    // The typed text as a telegram, padded with 0 to even length, on the bus the station is on.
    virtual void SendRawTelegram(const std::string& /*strText*/) {}
};

// Key codes as plat::GetKey gives them: extended keys are their second code * 256.
enum : int {
    kKeyF1 = 59 * 256,
    kKeyF2 = 60 * 256,
    kKeyF5 = 63 * 256,
    kKeyF6 = 64 * 256,
    kKeyF9 = 67 * 256,
    kKeyF10 = 68 * 256,
    kKeyCtrlF1 = 94 * 256,
    kKeyCtrlF10 = 103 * 256,
};

class BusgateConsoleKeys {
public:
    // Keys that end the driver only; nothing behind the debug keys.
    BusgateConsoleKeys();
    explicit BusgateConsoleKeys(DebugActions& actions) : _actions(actions) {}

    // Handles one key; may set StopFlag.
    void Key(int nKey);

private:
    void Enter();
    bool DebugKey(int nKey);
    void StationFilter(int nKey);

    static constexpr size_t kCommandMax = 80;
    DebugActions& _actions;
    std::string _strCommand;
};

// The key list of the debug session (key h, option /H2).
void PrintKeyList();
