// Keeps C++ exceptions from crossing the C API: each entry point runs its body through guarded().
#pragma once

#include <new>

#include "api_context.h"

namespace xbase {

inline void reportEscaped(CODE4* c4, int code) noexcept {
    if (c4 == nullptr || c4->context == nullptr) return;
    try {
        c4->context->report(code, "xbase");
    } catch (...) {
        c4->errorCode = code;  // the report itself ran out of memory: keep at least the code
    }
}

template <typename R, typename Body>
R guarded(CODE4* c4, R fallback, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        reportEscaped(c4, kErrOutOfMemory);
    } catch (...) {
        reportEscaped(c4, kErrUnexpectedResult);
    }
    return fallback;
}

inline CODE4* codeOf(const DATA4* data) { return data ? data->code4 : nullptr; }
inline CODE4* codeOf(const FIELD4* field) { return field ? field->data->code4 : nullptr; }
inline Context& contextOf(const DATA4* data) { return *data->code4->context; }

}  // namespace xbase
