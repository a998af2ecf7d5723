// The console keys of the driver and of its debug session.
#include "BusgateConsoleKeys.h"

#include <strings.h>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "platform/console_keys.h"

namespace {

// Only "#1" to "#4" count as test telegram commands.
constexpr int kTestTelegrams = 4;
constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 127;

// One shared instance whose virtual methods all do nothing; it is static so the reference held by
// a default-built BusgateConsoleKeys never dangles.
DebugActions& NoActions() {
    static DebugActions actions;
    return actions;
}

// Toggles a switch and prints its state with the text for on or off.
void Toggle(std::atomic<bool>& bSwitch, const char* pszOn, const char* pszOff) {
    // Reads and then stores, so each call flips the switch once and prints the text for its new
    // state.
    const bool bNow = !bSwitch.load();
    bSwitch.store(bNow);
    ConsolePrintf("%s", bNow ? pszOn : pszOff);
}

void ToggleBus(int nBus) {
    // nBus 0 flips bit 0x01 and nBus 1 flips bit 0x02; the number printed is nBus itself, so key
    // '2' prints "bus1".
    const uint8_t ucBit = static_cast<uint8_t>(1u << nBus);
    const uint8_t ucMask = static_cast<uint8_t>(g_debugView.ucBusMask.load() ^ ucBit);
    g_debugView.ucBusMask.store(ucMask);
    ConsolePrintf("\n\r--- bus%d %s", nBus, (ucMask & ucBit) != 0 ? "active" : "not active");
}

}  // namespace

BusgateConsoleKeys::BusgateConsoleKeys() : _actions(NoActions()) {}

void BusgateConsoleKeys::Key(int nKey) {
    // Esc ends the session whatever the buffer holds and also outside debug mode; the main loop
    // stops once StopFlag is set.
    if (nKey == plat::kKeyEscape) {
        ConsolePrintf("\n\r--- end debug session");
        StopFlag = 1;
        return;
    }
    // A terminal gives Enter as 13; typed lines from a pipe end with 10.
    if (nKey == '\r' || nKey == '\n') return Enter();
    // Both backspace codes remove one character, and on an empty buffer they do nothing.
    if (nKey == kKeyBackspace || nKey == kKeyDelete) {
        if (!_strCommand.empty()) _strCommand.pop_back();
        return;
    }
    // In debug mode the debug keys are tried first; a key they do not claim falls through to the
    // command text.
    if (g_switches.bDebug && DebugKey(nKey)) return;
    // Zero, negative values and extended codes never enter the buffer, and characters beyond 80
    // are dropped silently.
    if (nKey > 0 && nKey < 256 && _strCommand.size() < kCommandMax) {
        _strCommand.push_back(static_cast<char>(nKey));
    }
}

void BusgateConsoleKeys::Enter() {
    // strcasecmp makes "END" or "End" work as well, and this holds without debug mode.
    if (::strcasecmp(_strCommand.c_str(), "end") == 0) {
        StopFlag = 1;
    } else if (g_switches.bDebug && !_strCommand.empty()) {
        // Example: "#3" gives 3 and sends test telegram 3; "#7" gives 7, is out of range and,
        // being '#' plus one character, is dropped rather than sent raw; "#12" goes out as a raw
        // telegram.
        const int nTest =
            _strCommand.size() == 2 && _strCommand[0] == '#' ? _strCommand[1] - '0' : 0;
        if (nTest >= 1 && nTest <= kTestTelegrams) {
            _actions.SendTestTelegram(static_cast<uint8_t>(nTest));
        } else if (_strCommand[0] != '#' || _strCommand.size() != 2) {
            _actions.SendRawTelegram(_strCommand);
        }
    }
    // The buffer is cleared after every Enter, whether or not the command did anything.
    _strCommand.clear();
    ConsolePrintf("\n\r");
}

// True when the key was a command of the debug session.
bool BusgateConsoleKeys::DebugKey(int nKey) {
    DebugView& view = g_debugView;
    switch (nKey) {
        // F1 and F5 switch the same send view.
        case kKeyF1:
        case kKeyF5:
            Toggle(view.bSendView, "\n\r--- SendTele on", "\n\r--- SendTele off");
            return true;
        case kKeyF2:
            Toggle(view.bAliveView, "\n\r--- AlifeTele on", "\n\r--- AlifeTele off");
            return true;
        case kKeyF6:
            Toggle(view.bReceiveView, "\n\r--- RecvTele on", "\n\r--- RecvTele off");
            return true;
        case kKeyF9:
            Toggle(view.bDataLogger, "\n\r--- datalogger running", "\n\r--- datalogger stopped");
            return true;
        // F10 is claimed so that it does nothing.
        case kKeyF10:
            return true;
        default:
            break;
    }
    // Ctrl-F1 to Ctrl-F10 are the multiples of 256 from 94*256 to 103*256, so with the remainder
    // check only those ten exact codes reach StationFilter.
    if (nKey >= kKeyCtrlF1 && nKey <= kKeyCtrlF10 && nKey % 256 == 0) {
        StationFilter(nKey);
        return true;
    }
    // Every other extended key is swallowed here, so it never reaches the command text.
    if (nKey >= 256) return true;  // other extended keys do nothing
    // Once text has been typed, the single-character keys below are text too, so "#1" or "r..."
    // can be typed.
    if (!_strCommand.empty()) return false;
    switch (nKey) {
        case '1':
        case '2':
            ToggleBus(nKey - '1');
            return true;
        case '?':
            _actions.ShowInformation();
            return true;
        case 'g':
        case 'G':
            _actions.RequestInterrogation();
            return true;
        case 'h':
        case 'H':
            PrintKeyList();
            return true;
        case 'r':
        case 'R':
            _actions.ToggleRecording();
            return true;
        case 's':
        case 'S':
            Toggle(view.bShortLines, "\n\r--- display short", "\n\r--- display long");
            return true;
        case 't':
        case 'T':
            ConsolePrintf("\n\r--- test");
            _actions.TestStation();
            return true;
        case 'c':
            // Only lowercase 'c' clears the filter, and it prints only when a filter was set.
            if (view.ucStationFilter.load() != 0) {
                view.ucStationFilter.store(0);
                ConsolePrintf("\n\r--- stationfilter none");
            }
            return true;
        default:
            return false;
    }
}

// Ctrl-Fn shows only the station of server station index n - 1 (n up to PlcCount + 1).
void BusgateConsoleKeys::StationFilter(int nKey) {
    // Example: Ctrl-F3 is 96*256, giving (2*256)/256 + 1 = 3, which shows StationAddress[2]; with
    // PlcCount 1 only Ctrl-F1 and Ctrl-F2 pass the next check.
    const int n = (nKey - kKeyCtrlF1) / 256 + 1;
    if (n > g_config.PlcCount + 1) return;
    const uint8_t ucAddress = g_config.StationAddress[n - 1];
    // An index holding address 0 leaves the current filter as it is.
    if (ucAddress == 0) return;
    g_debugView.ucStationFilter.store(ucAddress);
    ConsolePrintf("\n\r--- stationfilter %u ", unsigned{ucAddress});
}

void PrintKeyList() {
    static constexpr const char* kapszLines[] = {
        "\nkeyfunctions (if selected) in debug session",
        "\n  '?'       display information       esc       end session",
        "\n  '1'       toggle view bus 1         '2'       toggle view bus 2",
        "\n  'r'       toggle recording          's'       toggle short/long tele",
        "\n  F2        toggle view alife tele",
        "\n  F5        toggle view send tele     F6        toggle view receive tele",
        "\n  F9        toggle on/off",
        "\n  ctrl-Fn   view only one station     'c'       view all stations",
        "\n             (F1=station1, etc.)",
        "\n\n",
    };
    for (const char* pszLine : kapszLines) ConsolePrintf("%s", pszLine);
}
