// A message box that a selection command asks the dialog to show: the classes never show one.
#pragma once

#include <string>

#include "ExportUi.h"

struct UserMessage {
    std::string strText;
    BoxIcon icon = BoxIcon::None;

    bool operator==(const UserMessage&) const = default;
};

namespace texts {

inline constexpr const char* kLimitReached = "The limit of objects has been reached!";
// A pattern file of the older binary form whose lengths do not fit its size; nothing is taken
// from it.
inline constexpr const char* kPatternFileDamaged =
    "The pattern file is damaged and could not be loaded:\n%s";
// A pattern file that could not be created or written completely.
inline constexpr const char* kPatternFileNotWritten = "The pattern file could not be written:\n%s";

// The DO-file dialog: the extension it adds, its filter and title, the profile entry it
// preselects (section "Nexa", entry "Project") and that entry's default.
inline constexpr const char* kDoFileExtension = "do";
inline constexpr const char* kDoFileFilter = "DO Files (*.do)|*.do||";
inline constexpr const char* kDoFileTitle = "DO-Files";
inline constexpr const char* kDoFileProfileSection = "Nexa";
inline constexpr const char* kDoFileProfileEntry = "Project";
inline constexpr const char* kDoFileDefault = "*.do";

// The pattern-file dialogs: saving preselects "*.pat" with this filter; adding and loading use
// the title, the one filter entry with its extension and the flags.
inline constexpr const char* kPatternSavePreselect = "*.pat";
inline constexpr const char* kPatternSaveFilter =
    "Pattern Files (*.pat)|*.pat|All Files (*.*)|*.*||";
inline constexpr const char* kPatternOpenTitle = "Pattern File";
inline constexpr const char* kPatternOpenFilter = "dBase (*.pat)";
inline constexpr const char* kPatternOpenExtension = "pat";
inline constexpr unsigned kPatternOpenFlags = 0x1006;

}  // namespace texts
