// Checks an index against its table: each tree well formed (levels, sibling chains, interior
// entries equal to their child's last entry, order) and each tag holding exactly the entries its
// key and filter give for the records.
#pragma once

#include <functional>
#include <string>

#include "cdx_index.h"

namespace xbase::cdx {

using ProblemReport = std::function<void(const std::string& problem)>;

// Gives the number of problems found (each also passed to report).
int checkIndex(CdxIndex& index, const ProblemReport& report);

}  // namespace xbase::cdx
