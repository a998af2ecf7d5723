// Writes an ArchivePlan as a binary archive file, sparsely: only header, used directory entries,
// logical record numbers and the slots of the given objects are written; the rest stays holes.
#pragma once

#include <string>

#include "archive_plan.h"

namespace archgen {

// Creates or replaces the file. While writing it holds an exclusive lock on the file, which
// keeps readers out just as the archive writer's share mode does. Returns "" on success,
// otherwise the reason it failed.
std::string WriteArchive(const std::string& path, const ArchivePlan& plan);

}  // namespace archgen
