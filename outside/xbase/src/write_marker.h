// A file beside an index that exists while the index is being changed. The changes of one
// record write (or of one flush) span several pages and the record itself, and a process that
// stops among them leaves the tree and the records disagreeing; its marker stays behind, and the
// next open that has the index to itself builds the index anew from the records.
#pragma once

#include <filesystem>

#include "file_io.h"

namespace xbase {

class WriteMarker {
public:
    WriteMarker(std::filesystem::path index, const FileSeam& seam)
        : path_(pathFor(index)), opener_(seam.opener), renamer_(seam.renamer) {}

    static std::filesystem::path pathFor(const std::filesystem::path& index) {
        std::filesystem::path marker = index;
        marker += ".~write";
        return marker;
    }

    // The first raise creates the file, the last lower removes it; false when that failed.
    bool raise();
    bool lower();

private:
    std::filesystem::path path_;
    FileOpener opener_;
    FileRenamer renamer_;
    int depth_ = 0;
};

}  // namespace xbase
