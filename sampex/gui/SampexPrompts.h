// What the dialog asks its user: message boxes and file dialogs behind one seam, so that tests
// answer them by script instead of a modal window.
#pragma once

#include <QString>
#include <optional>

class QWidget;

enum class PromptIcon { None, Exclamation, Information };
enum class PromptButtons { Ok, YesNo };

struct FileChoice {
    QString strTitle;
    QString strFilter;     // Qt's form: "Pattern Files (*.pat);;All Files (*)"
    QString strPreselect;  // folder, file or "folder/*.ext"
    QString strDefaultSuffix;
};

class SampexPrompts {
public:
    virtual ~SampexPrompts() = default;

    // True for Yes (and for the OK of an Ok box).
    virtual bool Box(QWidget* pParent, const QString& strCaption, const QString& strText,
                     PromptIcon icon, PromptButtons buttons) = 0;
    // The chosen path, nothing on cancel. An open dialog takes an existing file only.
    virtual std::optional<QString> OpenFile(QWidget* pParent, const FileChoice& choice) = 0;
    virtual std::optional<QString> SaveFile(QWidget* pParent, const FileChoice& choice) = 0;
};

// The real windows: QMessageBox and QFileDialog.
class WindowPrompts : public SampexPrompts {
public:
    bool Box(QWidget* pParent, const QString& strCaption, const QString& strText, PromptIcon icon,
             PromptButtons buttons) override;
    std::optional<QString> OpenFile(QWidget* pParent, const FileChoice& choice) override;
    std::optional<QString> SaveFile(QWidget* pParent, const FileChoice& choice) override;
};
