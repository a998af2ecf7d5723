/*
 * Turns the dialog's values into a program and an argument vector, then starts that program
 * without waiting. FindTerminal picks a terminal from the environment, and PlanTabulonStart puts
 * Tabulon and its arguments after "-e" when there is one. CommandLineText renders the plan for
 * display, and StartTabulon runs it. StartTabulon writes strLogFile into the plan it is given, but
 * only when no terminal is used.
 */
#include "TabulonLauncher.h"

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdlib>
#include <string_view>

#include "ConvertCommand.h"

namespace {

std::string EnvironmentText(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    // An unset variable and one set to "" both give "", so callers cannot tell them apart.
    return pszValue != nullptr ? pszValue : "";
}

// A name with a "/" is taken as a path, any other is searched in PATH.
std::string ResolveProgram(const std::string& strName) {
    // A name with a slash is not looked up in PATH; it only has to be executable by this user,
    // else the result is "".
    if (strName.find('/') != std::string::npos)
        return access(strName.c_str(), X_OK) == 0 ? strName : std::string();
    return QStandardPaths::findExecutable(QString::fromStdString(strName)).toStdString();
}

bool NeedsQuotes(std::string_view svArg) {
    if (svArg.empty()) return true;
    for (const char ch : svArg) {
        // Only ASCII letters, digits and the listed punctuation count as plain. A space, a quote,
        // "$", "*" or any byte of a multi-byte UTF-8 character forces quoting.
        const bool bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') ||
                            std::string_view("_./:=@%+,-").find(ch) != std::string_view::npos;
        if (!bPlain) return true;
    }
    return false;
}

std::string QuoteForShell(const std::string& strArg) {
    if (!NeedsQuotes(strArg)) return strArg;
    std::string strQuoted = "'";
    for (const char ch : strArg)
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return strQuoted + "'";
}

// A new, empty log file that no other process can have prepared: created exclusively under a
// random name, readable by the user alone.
std::string CreateLogFile() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Tabulon-XXXXXX.log"));
    // The file outlives the QTemporaryFile object, so Tabulon can append to it and the user can
    // read it later.
    file.setAutoRemove(false);
    if (!file.open()) return {};
    return file.fileName().toStdString();
}

QStringList ToQStringList(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& arg : args) list << QString::fromStdString(arg);
    return list;
}

}  // namespace

std::string FindTerminal() {
    const std::string strNamed = EnvironmentText(kTerminalVariable);
    if (!strNamed.empty()) return ResolveProgram(strNamed);
    if (EnvironmentText("DISPLAY").empty() && EnvironmentText("WAYLAND_DISPLAY").empty()) return {};
    return ResolveProgram("x-terminal-emulator");
}

TabulonStart PlanTabulonStart(const std::string& strTabulon, const CTabulonGuiValues& values,
                              const std::string& strTerminal) {
    std::vector<std::string> tabulonArgs = TabulonArguments(values);

    TabulonStart start;
    if (strTerminal.empty()) {
        start.strProgram = strTabulon;
        start.args = std::move(tabulonArgs);
        return start;
    }
    start.bInTerminal = true;
    start.strProgram = strTerminal;
    start.args = {"-e", strTabulon};
    start.args.insert(start.args.end(), tabulonArgs.begin(), tabulonArgs.end());
    return start;
}

std::string CommandLineText(const TabulonStart& start) {
    std::string strLine = QuoteForShell(start.strProgram);
    for (const std::string& arg : start.args) strLine += " " + QuoteForShell(arg);
    return strLine;
}

StartResult StartTabulon(TabulonStart& start) {
    QProcess process;
    process.setProgram(QString::fromStdString(start.strProgram));
    process.setArguments(ToQStringList(start.args));
    // In a terminal, Tabulon's output shows in that window, so no log file is made and strLogFile
    // stays "".
    if (!start.bInTerminal) {
        start.strLogFile = CreateLogFile();
        if (start.strLogFile.empty())
            return {std::nullopt, "cannot create a log file in " + QDir::tempPath().toStdString()};
        const QString log = QString::fromStdString(start.strLogFile);
        process.setStandardInputFile(QProcess::nullDevice());
        // Both streams open the same file in append mode, so neither truncates what the other
        // wrote.
        process.setStandardOutputFile(log, QIODevice::Append);
        process.setStandardErrorFile(log, QIODevice::Append);
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return {std::nullopt,
                "cannot start " + start.strProgram + ": " + process.errorString().toStdString()};
    return {pid, {}};
}
