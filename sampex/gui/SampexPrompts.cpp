/*
 * Implements the window form of the prompts. Message boxes map the prompt's icon and button set
 * onto QMessageBox, and both file dialogs share one helper that differs only in accept mode and
 * file mode. Each call runs a modal exec and returns when the user closes the window.
 */
#include "SampexPrompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToQt(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Exclamation:
            return QMessageBox::Warning;
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::None:
            break;
    }
    // PromptIcon::None, and any value outside the enum, fall through to no icon.
    return QMessageBox::NoIcon;
}

// A preselection "folder/*.ext" opens the folder with the name field empty.
std::optional<QString> Choose(QWidget* pParent, const FileChoice& choice,
                              QFileDialog::AcceptMode mode) {
    QFileDialog dialog(pParent, choice.strTitle);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(choice.strFilter);
    if (!choice.strDefaultSuffix.isEmpty()) dialog.setDefaultSuffix(choice.strDefaultSuffix);
    const QFileInfo preselect(choice.strPreselect);
    // A preselected folder opens as it is; for a file path, its parent folder is used only if that
    // folder exists.
    if (preselect.isDir()) {
        dialog.setDirectory(preselect.absoluteFilePath());
    } else if (!choice.strPreselect.isEmpty()) {
        if (preselect.dir().exists()) dialog.setDirectory(preselect.dir());
        if (!preselect.fileName().contains('*')) dialog.selectFile(preselect.fileName());
    }
    // Cancelling and accepting with no file both give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace

bool WindowPrompts::Box(QWidget* pParent, const QString& strCaption, const QString& strText,
                        PromptIcon icon, PromptButtons buttons) {
    QMessageBox box(
        ToQt(icon), strCaption, strText,
        buttons == PromptButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        pParent);
    // Any result other than No returns true, which covers the OK of an Ok box.
    return box.exec() != QMessageBox::No;
}

std::optional<QString> WindowPrompts::OpenFile(QWidget* pParent, const FileChoice& choice) {
    return Choose(pParent, choice, QFileDialog::AcceptOpen);
}

std::optional<QString> WindowPrompts::SaveFile(QWidget* pParent, const FileChoice& choice) {
    return Choose(pParent, choice, QFileDialog::AcceptSave);
}
