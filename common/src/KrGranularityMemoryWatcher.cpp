/*
 * Registers each watcher at the front of the pool's watcher list under the pool lock and unlinks
 * it on destruction. The constructor also logs a fresh GUID and reports when the watcher count
 * reaches KRGRAN_NUM_WATCHERS.
 */
#include "kr/KrGranularityMemoryWatcher.h"

#include <cstdio>

#include "KrPoolLock.h"
#include "kr/KrAssert.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrGuid.h"
#include "platform/message_box.h"

KrGranularityMemoryWatcher::KrGranularityMemoryWatcher(const char* pszType, const char* pszDescr,
                                                       size_t stSize)
    : _stSize(stSize) {
    KR_ASSERT_AT(pszType != NULL, "opool", 1183);
    KR_ASSERT_AT(pszDescr != NULL, "opool", 1184);
    // Both texts are cut to their field sizes; a null text is reported by the assertion above and
    // then stored as empty.
    snprintf(_szType, sizeof _szType, "%s", pszType != nullptr ? pszType : "");
    snprintf(_szDescr, sizeof _szDescr, "%s", pszDescr != nullptr ? pszDescr : "");
    KrCreateGuid(_guid);
    char szGuid[KR_GUID_TEXT_LEN];
    _DebugOutput(KrGuidToString(_guid, szGuid));

    // Without pool info the watcher stays unregistered, and its destructor then does nothing.
    if (!KR_ASSERT_AT(KrGranularity::_poinf != NULL, "opool", 1196)) return;
    long cWatchers;
    {
        const std::lock_guard lock(g_mtxKrPool);
        // The count is taken inside the lock, so the check below includes this watcher's own
        // increment; a watcher over the limit is still linked, and only the report follows.
        cWatchers = ++KrGranularity::_poinf->_cWatchers;
        _pNext = KrGranularity::_poinf->_pwatchFirst;
        KrGranularity::_poinf->_pwatchFirst = this;
        _bRegistered = true;
    }
    // Reported outside the lock: a dialog program's box waits for the user.
    if (!KrAssertReport(cWatchers < KRGRAN_NUM_WATCHERS,
                        "KrGranularity::_poinf->_cWatchers < KRGRAN_NUM_WATCHERS", "opool", 1198)) {
        // Shows the description as the box title and the type as its text.
        plat::MessageBox(_szDescr, _szType, plat::BoxIcon::Error);
    }
}

KrGranularityMemoryWatcher::~KrGranularityMemoryWatcher() {
    if (!_bRegistered) return;
    const std::lock_guard lock(g_mtxKrPool);
    // Walks a pointer to each link, so the head and inner nodes are unlinked the same way; a
    // watcher that is not found leaves the count unchanged.
    for (KrGranularityMemoryWatcher** ppwatch = &KrGranularity::_poinf->_pwatchFirst;
         *ppwatch != nullptr; ppwatch = &(*ppwatch)->_pNext) {
        if (*ppwatch == this) {
            *ppwatch = _pNext;
            --KrGranularity::_poinf->_cWatchers;
            return;
        }
    }
}
