/*
 * Reports the running program's file name and its directory, either into a caller's KR_MAX_PATH
 * buffer or as a KrString built from a stack buffer. A path that does not fit the buffer comes
 * back as an empty string.
 */
#include "kr/KrAppPath.h"

#include <cstring>
#include <string>

#include "platform/process.h"

namespace {

// Copies the text when it fits a KR_MAX_PATH buffer, else leaves "": a cut path would name
// another file.
char* CopyPath(const std::string& strPath, char* pszBuffer) {
    pszBuffer[0] = '\0';
    if (strPath.size() < static_cast<size_t>(KR_MAX_PATH))
        memcpy(pszBuffer, strPath.c_str(), strPath.size() + 1);
    return pszBuffer;
}

}  // namespace

char* KrGetAppFilename(char* pszBuffer) {
    return CopyPath(plat::RunningProgramPath().filename().string(), pszBuffer);
}

KrString KrGetAppFilenameEx() {
    char szName[KR_MAX_PATH];
    return KrString(KrGetAppFilename(szName));
}

char* KrGetAppDir(char* pszBuffer) {
    const std::filesystem::path pathProgram = plat::RunningProgramPath();
    // An unknown program path gives an empty directory rather than "/".
    if (pathProgram.empty()) return CopyPath("", pszBuffer);
    std::string strDir = pathProgram.parent_path().string();
    // The directory always ends with '/', so a file name can be appended directly; for example
    // /opt/app/bin/tool gives /opt/app/bin/, and /tool gives / unchanged.
    if (strDir.empty() || strDir.back() != '/') strDir += '/';
    return CopyPath(strDir, pszBuffer);
}

KrString KrGetAppDirEx() {
    char szDir[KR_MAX_PATH];
    return KrString(KrGetAppDir(szDir));
}
