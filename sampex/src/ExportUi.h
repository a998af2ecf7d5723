// What an export run asks of its front end: the dialog answers with message boxes and a file
// dialog, the headless command with its options and lines on the terminal, tests with scripts.
#pragma once

#include <optional>
#include <string>

enum class ExportPhase { Analyzing, Reading, Preparing, Writing };

enum class BoxIcon { None, Exclamation };

class ExportUi {
public:
    virtual ~ExportUi() = default;

    // The window title during a phase ("Sampex - Analyzing Files") and after the run ("Sampex").
    virtual void SetTitle(const std::string& strTitle) = 0;
    // The sampling field shows strText (the 0-to-1 rule) and the dialog's data are refreshed.
    virtual void SetSamplingText(const std::string& strText) = 0;
    // A box of the dialog with the caption "Sampex - Warning!" and the exclamation icon.
    virtual void Warning(const std::string& strText) = 0;
    // An application box (caption: the program name) with an OK button.
    virtual void Message(const std::string& strText, BoxIcon icon) = 0;
    // An application box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& strText, BoxIcon icon) = 0;
    // The save dialog "Save Data" with the filter "Text (tab sepearated) (*.txt)", preselecting
    // strPreselect; the chosen path, or nothing on cancel.
    virtual std::optional<std::string> ChooseTarget(const std::string& strPreselect) = 0;
    // How far a phase is: records visited of the table's count.
    virtual void Progress(ExportPhase phase, long lDone, long lTotal) = 0;
};
