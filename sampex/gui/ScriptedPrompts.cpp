/*
 * Keeps the scripted answers in two queues that are used front first, and logs every box and file
 * dialog it is asked for so that tests can inspect both. Forget clears only the logs and leaves
 * unused answers queued.
 */
#include "ScriptedPrompts.h"

void ScriptedPrompts::AnswerBoxes(std::initializer_list<bool> answers) {
    m_answers.insert(m_answers.end(), answers);
}

void ScriptedPrompts::AnswerFiles(std::initializer_list<std::optional<QString>> paths) {
    m_files.insert(m_files.end(), paths);
}

void ScriptedPrompts::Forget() {
    m_vecBoxes.clear();
    m_vecFileDialogs.clear();
}

bool ScriptedPrompts::Box(QWidget*, const QString& strCaption, const QString& strText,
                          PromptIcon icon, PromptButtons buttons) {
    m_vecBoxes.push_back({strCaption, strText, icon, buttons});
    // Ok boxes use no answer, and a YesNo box answers Yes once the queue is empty.
    if (buttons != PromptButtons::YesNo || m_answers.empty()) return true;
    const bool bYes = m_answers.front();
    m_answers.pop_front();
    return bYes;
}

std::optional<QString> ScriptedPrompts::NextFile(const FileChoice& choice) {
    m_vecFileDialogs.push_back(choice);
    if (m_files.empty()) return {};
    const bool bChosen = m_files.front().has_value();
    const QString strPath = m_files.front().value_or(QString());
    m_files.pop_front();
    // A scripted nothing is used up like a path and reads as Cancel.
    if (!bChosen) return {};
    return strPath;
}

std::optional<QString> ScriptedPrompts::OpenFile(QWidget*, const FileChoice& choice) {
    return NextFile(choice);
}

std::optional<QString> ScriptedPrompts::SaveFile(QWidget*, const FileChoice& choice) {
    return NextFile(choice);
}
