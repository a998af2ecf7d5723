/*
 * Reads and writes the history through QSettings under the names from the header. Loading always
 * yields kHistoryStoredEntries entries; saving writes at most that many.
 */
#include "HistorySettings.h"

#include <QSettings>
#include <QString>

namespace {

// Index 3 gives "MRU/File3": section MRU, value File3.
QString EntryKey(size_t stIndex) { return QStringLiteral("MRU/File%1").arg(stIndex); }

}  // namespace

ConvertHistory LoadHistory() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kSettingsKey,
                             kSettingsProgram);
    std::vector<std::string> entries;
    for (size_t st = 0; st < kHistoryStoredEntries; ++st)
        entries.push_back(settings.value(EntryKey(st)).toString().toStdString());
    return ConvertHistory(std::move(entries));
}

bool SaveHistory(const ConvertHistory& history) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kSettingsKey,
                       kSettingsProgram);
    const std::vector<std::string> entries = history.StoredEntries();
    for (size_t st = 0; st < entries.size(); ++st)
        settings.setValue(EntryKey(st), QString::fromStdString(entries[st]));
    // Writing now lets status() report a failed write to the caller.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
