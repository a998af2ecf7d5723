// Putting a rebuilt table in the place of an old one so that a crash at any step leaves either
// the old table or the new one.
//
// The new table is complete under its own name before anything moves. Then an intent file
// "<table>.~replace" names it, and the old index goes, the new memo file and then the new data
// file are renamed over the old ones, and the intent file goes. Its writer holds it locked
// throughout: an opener that finds it locked waits, one that finds it unlocked (its writer died)
// does the remaining steps itself. Before the intent file exists a crash leaves the old table
// and a stray new one.
#pragma once

#include <chrono>
#include <filesystem>

#include "error_sink.h"
#include "file_io.h"

namespace xbase {

// newBase and tableBase are paths without extension in one directory; the new table has
// newBase.dbf and, when it has memos, newBase.fpt. Gives an error code, reported.
int replaceTable(const std::filesystem::path& newBase, const std::filesystem::path& tableBase,
                 const FileSeam& seam, ErrorSink& sink);

// Completes a replacement of tableBase whose writer died; waits while a live one is at work.
int finishReplacement(const std::filesystem::path& tableBase, const FileSeam& seam,
                      ErrorSink& sink);

// How long an opener waits for a rebuild or replacement of its table to end.
inline constexpr std::chrono::milliseconds kRebuildWait{60000};

}  // namespace xbase
