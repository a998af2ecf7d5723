#include "kr/KrPathPieces.h"

#include <string_view>

namespace {

struct PathSplit {
    std::string_view svDir;   // with its final '/'
    std::string_view svName;  // the last component
};

PathSplit Split(const char* pszPath) {
    const std::string_view svPath = pszPath != nullptr ? pszPath : "";
    const size_t stSlash = svPath.rfind('/');
    if (stSlash == std::string_view::npos) return {{}, svPath};
    return {svPath.substr(0, stSlash + 1), svPath.substr(stSlash + 1)};
}

// Position of the dot that starts the extension, npos when there is none; a dot at the start
// of the name marks a hidden file, not an extension.
size_t ExtensionDot(std::string_view svName, bool bFirstDot) {
    const size_t stDot = bFirstDot ? svName.find('.', 1) : svName.rfind('.');
    return stDot == 0 ? std::string_view::npos : stDot;
}

// The piece as a string of its own; sv lies inside pszPath.
KrString FromView(const char* pszPath, std::string_view sv) {
    if (sv.empty()) return KrString();
    return KrString(pszPath).Mid(static_cast<int>(sv.data() - pszPath),
                                 static_cast<int>(sv.size()));
}

}  // namespace

KrString KrGetFileDirWithDrive(const char* pszPath) {
    return FromView(pszPath, Split(pszPath).svDir);
}

KrString KrGetFileExt(const char* pszPath) {
    const std::string_view svName = Split(pszPath).svName;
    const size_t stDot = ExtensionDot(svName, false);
    return stDot == std::string_view::npos ? KrString() : FromView(pszPath, svName.substr(stDot));
}

KrString KrGetFilenameWithoutExt(const char* pszPath) {
    const std::string_view svName = Split(pszPath).svName;
    return FromView(pszPath, svName.substr(0, ExtensionDot(svName, false)));
}

KrString KrGetFilenameWithoutLargeExt(const char* pszPath) {
    const std::string_view svName = Split(pszPath).svName;
    return FromView(pszPath, svName.substr(0, ExtensionDot(svName, true)));
}
