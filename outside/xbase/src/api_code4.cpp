// C API: the context and its error functions.
#include <cstdio>
#include <memory>

#include "api_guard.h"

using namespace xbase;

// The protocol argument is ignored; a zero versionId or structSize skips that check.
int code4initLow(CODE4* c4, const char*, long versionId, long structSize) {
    if (c4 == nullptr) return kErrNullParameter;
    if ((structSize != 0 && structSize != static_cast<long>(sizeof(CODE4))) ||
        (versionId != 0 && versionId != kApiVersion)) {
        return kErrVersion;
    }
    // Calling it again on a live context first closes that context's tables and frees it.
    if (c4->context != nullptr) code4initUndo(c4);
    return guarded(c4, kErrOutOfMemory, [&] {
        // The CODE4 is the caller's plain struct; it owns its context until code4initUndo.
        c4->context = std::make_unique<Context>(*c4).release();
        c4->errorCode = 0;
        return kSuccess;
    });
}

// The context is freed whatever closeAll returns. Later calls on this CODE4 then give
// kErrNullParameter until code4initLow runs again.
int code4initUndo(CODE4* c4) {
    if (c4 == nullptr || c4->context == nullptr) return kErrNullParameter;
    int rc = guarded(c4, kErrUnexpectedResult, [&] { return c4->context->closeAll(); });
    std::unique_ptr<Context> owned(c4->context);
    c4->context = nullptr;
    return rc;
}

// Unlike code4initUndo, the context stays usable for new opens.
int code4close(CODE4* c4) {
    if (c4 == nullptr || c4->context == nullptr) return kErrNullParameter;
    return guarded(c4, kErrUnexpectedResult, [&] { return c4->context->closeAll(); });
}

int code4unlock(CODE4* c4) {
    if (c4 == nullptr || c4->context == nullptr) return kErrNullParameter;
    return guarded(c4, kErrUnexpectedResult, [&] { return c4->context->unlockAll(); });
}

// Without a context this does nothing, and code4unlockAuto gives 0.
void code4unlockAutoSetDo(CODE4* c4, int autoUnlock) {
    if (c4 != nullptr && c4->context != nullptr) c4->context->setAutoUnlock(autoUnlock != 0);
}

int code4unlockAuto(CODE4* c4) {
    return c4 != nullptr && c4->context != nullptr && c4->context->autoUnlock() ? 1 : 0;
}

// The hook is one for the whole process, shared by every context.
void setError4hook(ERROR4HOOK hook) { installHook(hook); }

// Only reads the code; error4set is what clears it.
int error4code(CODE4* c4) { return c4 != nullptr ? c4->errorCode : kErrNullParameter; }

int error4set(CODE4* c4, int errCode) {
    if (c4 == nullptr) return kErrNullParameter;
    int previous = c4->errorCode;
    c4->errorCode = errCode;
    return previous;
}

// The context is not consulted; the text depends only on the code.
const char* error4text(CODE4*, long errCode) { return errorText(errCode); }

int error4describeDefault(CODE4*, int errCode, long extraCode, const char* s1, const char* s2,
                          const char* s3) {
    // For kErrFieldName with extra code 0 and s1 "NAME" it prints "xbase error -210 (0): "
    // followed by the code's text and " NAME".
    std::fprintf(stderr, "xbase error %d (%ld): %s", errCode, extraCode, errorText(errCode));
    for (const char* text : {s1, s2, s3}) {
        if (text != nullptr) std::fprintf(stderr, " %s", text);
    }
    std::fputc('\n', stderr);
    return errCode;
}

// Ignored before code4initLow, and it affects only opens, creates and replacements made after it.
void code4fileSeam(CODE4* c4, xbase::FileOpener opener, xbase::FileRenamer renamer) {
    if (c4 == nullptr || c4->context == nullptr) return;
    c4->context->setOpener(std::move(opener));
    c4->context->setRenamer(std::move(renamer));
}
