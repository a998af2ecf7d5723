// Raising and lowering an index's write marker through the file seam.
#include "write_marker.h"

namespace xbase {

bool WriteMarker::raise() {
    if (depth_++ > 0) return true;
    if (opener_(path_, OpenMode::kCreate, ShareMode::kShared).file) return true;
    depth_ = 0;
    return false;
}

bool WriteMarker::lower() {
    if (depth_ == 0 || --depth_ > 0) return true;
    return renamer_(path_, {});
}

}  // namespace xbase
