// The engine's side of the I/O seam (xbase/xbase_seam.h).
#pragma once

#include "xbase/xbase_seam.h"

namespace xbase {

// The byte an opener of ShareMode::kRebuild holds: beyond FoxPro's record, header and lock-all
// ranges, so that other programs' locks never meet it.
inline constexpr uint64_t kRebuildLockOffset = 0x7FFFFFFF;

// The opener and renamer of a context, for the engine's parts that create and move files.
struct FileSeam {
    const FileOpener& opener;
    const FileRenamer& renamer;
};

// The engine's error code for an errno of a failed open (kErrFileFind for a missing file).
int openErrorCode(int error);

}  // namespace xbase
