// Address-space reservation with page-wise commit; nothing is ever returned to the system.
#pragma once

#include <cstddef>

namespace plat {

// Reserves stBytes of address space with no access. Returns null on failure.
void* ReserveAddressSpace(size_t stBytes);

// Makes [pvAt, pvAt + stBytes) of a reserved range readable and writable. pvAt and stBytes are
// rounded out to whole pages. Returns false when the system refuses.
bool CommitPages(void* pvAt, size_t stBytes);

size_t PageSize();

}  // namespace plat
