// Prompts answered from a script instead of windows: the boxes shown are recorded and answered
// in turn (Yes, or the next scripted answer), the file dialogs give the next scripted path.
// Used by the tests and by SampexShot, which must never wait for a user.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "SampexPrompts.h"

struct ShownBox {
    QString strCaption;
    QString strText;
    PromptIcon icon;
    PromptButtons buttons;
};

class ScriptedPrompts : public SampexPrompts {
public:
    // The answers of the next Yes/No boxes, in order; with none left a box is answered Yes.
    void AnswerBoxes(std::initializer_list<bool> answers);
    // The paths of the next file dialogs, in order; nothing stands for Cancel, and with none
    // left a dialog is cancelled.
    void AnswerFiles(std::initializer_list<std::optional<QString>> paths);

    const std::vector<ShownBox>& Boxes() const { return m_vecBoxes; }
    const std::vector<FileChoice>& FileDialogs() const { return m_vecFileDialogs; }
    void Forget();

    bool Box(QWidget* pParent, const QString& strCaption, const QString& strText, PromptIcon icon,
             PromptButtons buttons) override;
    std::optional<QString> OpenFile(QWidget* pParent, const FileChoice& choice) override;
    std::optional<QString> SaveFile(QWidget* pParent, const FileChoice& choice) override;

private:
    std::optional<QString> NextFile(const FileChoice& choice);

    std::deque<bool> m_answers;
    std::deque<std::optional<QString>> m_files;
    std::vector<ShownBox> m_vecBoxes;
    std::vector<FileChoice> m_vecFileDialogs;
};
