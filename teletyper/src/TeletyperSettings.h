// The printer's settings: section "Teletyper" of Tessera2000.ini, and the lines that show them
// at start-up.
#pragma once

#include <cstdio>

#include "kr/KrString.h"

struct TeletyperSettings {
    int nComPort = 1;   // COM1..COM8; any other number means COM2
    int nSpeed = 9600;  // baud rate
    int nDataBits = 8;
    int nStopBits = 1;         // 1 or 2
    int nTimeOut = 2000;       // base of the write time-out in ms
    KrString strParity = "E";  // its first character counts: 'E', 'N' or 'O'

    // The index of the port in ComPortTable: ComPort - 1 for COM1..COM8, else 1 (COM2).
    int PortIndex() const;
    // The first character of Parity; 0 for an empty text, which no port accepts.
    char ParityChar() const { return strParity.GetCharPtr()[0]; }
};

// Reads the section; a missing file, section or key gives the default, and so does a negative
// TimeOut.
TeletyperSettings ReadTeletyperSettings(const char* pszIniFile);

// The program's title, the connection it uses and how to end it.
void PrintStartupLines(const TeletyperSettings& settings, FILE* pfConsole);
