// The file text as the direction buttons and the File... and Directory... dialogs change it.
#pragma once

#include <string>
#include <vector>

// The file text after a click on a direction button: for DBF to XML every "*.dbf.xml" becomes
// "*.dbf", for XML to DBF every "*.dbf" becomes "*.dbf.xml". Clicking XML to DBF again appends
// ".xml" once more, as users of the dialog have always seen it.
std::string ApplyDirection(const std::string& strFile, int nDirection);

// Filters of the file dialog, "All Files" first, then the one of the direction.
struct FileDialogFilters {
    std::vector<std::string> filters;
    std::string strSelected;  // the direction's filter, selected when the dialog opens
};
FileDialogFilters FileFiltersFor(int nDirection);

// Where the folder dialog starts: the file text when it names an existing directory, else the
// directory part of the file text ("" when it has none).
std::string DirectoryDialogStart(const std::string& strFile);

// The file text after a directory was chosen: the directory with a final "/" and the
// direction's pattern, "*.dbf" or "*.dbf.xml".
std::string PatternInDirectory(const std::string& strDirectory, int nDirection);
