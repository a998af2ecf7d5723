// Demangling through the C++ ABI of the compiler.
#include "kr/KrTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

KrFixString<255> KrTypeName(const std::type_info& type) {
    int nStatus = 0;
    std::unique_ptr<char, decltype(&free)> pszName(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &nStatus), &free);
    return KrFixString<255>(nStatus == 0 ? pszName.get() : type.name());
}
