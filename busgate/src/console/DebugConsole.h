// The debug session as the main loop runs it: the parts behind the console keys and the move of
// one datalogger entry per pass to the console and the recorder.
#pragma once

#include <string>

#include "BusgateConsoleKeys.h"

class DebugConsole : public DebugActions {
public:
    void ShowInformation() override;
    void RequestInterrogation() override;
    void ToggleRecording() override;
    void TestStation() override;
    void SendTestTelegram(uint8_t ucAddress) override;
    void SendRawTelegram(const std::string& strText) override;
};

// Start-up: the datalogger ring; with /F the recorder file, created or emptied (recording is
// switched off when it cannot be opened). strRecorderName is the name of /F or the default.
void StartDebugSession(const std::string& strRecorderName);
// Shut-down: datalogger off and the recorder closed.
void EndDebugSession();

// The main loop's step: one datalogger entry to the recorder and, through the views, the console.
// False when there was none.
bool MoveDataLogEntry();

// The information page (key ?).
void PrintInformationPage();
