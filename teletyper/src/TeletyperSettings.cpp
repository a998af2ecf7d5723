/*
 * Reads the Teletyper section of an ini file into TeletyperSettings and prints the start-up
 * banner. Each key falls back to the member's default, and PortIndex maps the one-based COM number
 * to a table index.
 */
#include "TeletyperSettings.h"

#include "ComPort.h"
#include "kr/KrProfile.h"

namespace {

constexpr const char* kSection = "Teletyper";
constexpr int kFallbackPortIndex = 1;

}  // namespace

int TeletyperSettings::PortIndex() const {
    // Example: ComPort=3 gives index 2, while ComPort=0 or 9 both give 1.
    return nComPort >= 1 && nComPort <= COM_PORT_COUNT ? nComPort - 1 : kFallbackPortIndex;
}

TeletyperSettings ReadTeletyperSettings(const char* pszIniFile) {
    TeletyperSettings settings;
    settings.nComPort = KrGetProfileInt(kSection, "ComPort", settings.nComPort, pszIniFile);
    settings.nSpeed = KrGetProfileInt(kSection, "Speed", settings.nSpeed, pszIniFile);
    settings.nDataBits = KrGetProfileInt(kSection, "DataBits", settings.nDataBits, pszIniFile);
    settings.nStopBits = KrGetProfileInt(kSection, "StopBits", settings.nStopBits, pszIniFile);
    settings.nTimeOut = KrGetProfileInt(kSection, "TimeOut", settings.nTimeOut, pszIniFile);
    // The port takes the time-out unsigned: a negative one would be a wait of weeks.
    if (settings.nTimeOut < 0) settings.nTimeOut = TeletyperSettings{}.nTimeOut;
    settings.strParity = KrGetProfileString(kSection, "Parity", settings.strParity, pszIniFile);
    return settings;
}

void PrintStartupLines(const TeletyperSettings& settings, FILE* pfConsole) {
    std::fputs("\n", pfConsole);
    std::fputs("TESSERA Eventlog Printer to Serial Port\n", pfConsole);
    std::fputs("\n", pfConsole);
    std::fputs("Connection:\n", pfConsole);
    // Shows the port actually used, so ComPort=9 in the file appears as ComPort=2.
    std::fprintf(pfConsole, "ComPort=%d\n", settings.PortIndex() + 1);
    std::fprintf(pfConsole, "Speed=%d\n", settings.nSpeed);
    std::fprintf(pfConsole, "DataBits=%d\n", settings.nDataBits);
    std::fprintf(pfConsole, "StopBits=%d\n", settings.nStopBits);
    std::fprintf(pfConsole, "TimeOut=%d\n", settings.nTimeOut);
    // The whole text is shown, though only its first character is used.
    std::fprintf(pfConsole, "Parity=%s\n", settings.strParity.GetCharPtr());
    std::fputs("\n", pfConsole);
    std::fputs("Press [ESC] to exit\n", pfConsole);
    std::fputs("\n", pfConsole);
}
