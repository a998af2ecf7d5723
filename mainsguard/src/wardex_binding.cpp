/*
 * Looks up each UPS library operation by its ordinal and fills a WardexBinding. The binding is
 * handed out only when all nine pointers were found, so a returned binding has no null member.
 */
#include "wardex_binding.h"

namespace {

template <class Pointer>
bool BindOrdinal(Pointer& pfn, uint32_t ulOrdinal) {
    pfn = reinterpret_cast<Pointer>(wardex::GetProcByOrdinal(ulOrdinal));
    return pfn != nullptr;
}

}  // namespace

std::optional<WardexBinding> WardexBinding::Bind() {
    WardexBinding b{};
    // The && chain stops at the first ordinal that yields null. The members after it keep the zero
    // from b{}, but that partial binding is dropped anyway.
    const bool bComplete =
        BindOrdinal(b.pfnOpen, wardex::kOrdinalOpen) &&
        BindOrdinal(b.pfnInitialise, wardex::kOrdinalInitialise) &&
        BindOrdinal(b.pfnReadShutdownTime, wardex::kOrdinalReadShutdownTime) &&
        BindOrdinal(b.pfnSetShutdownTime, wardex::kOrdinalSetShutdownTime) &&
        BindOrdinal(b.pfnReadPowerFailTime, wardex::kOrdinalReadPowerFailTime) &&
        BindOrdinal(b.pfnSetPowerFailTime, wardex::kOrdinalSetPowerFailTime) &&
        BindOrdinal(b.pfnStore, wardex::kOrdinalStore) &&
        BindOrdinal(b.pfnReadShutdownStatus, wardex::kOrdinalReadShutdownStatus) &&
        BindOrdinal(b.pfnClose, wardex::kOrdinalClose);
    if (!bComplete) return std::nullopt;
    return b;
}
