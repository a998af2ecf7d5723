// Per-module tables of numbered texts, the form string resources take here.
//
// A module (the program itself or a library) registers its table once at start, usually from a
// static KrStringTableRegistration; KrLoadStringEx then finds texts by module and number.
#pragma once

#include <span>

#include "kr/KrString.h"

struct KrStringResource {
    unsigned int uId;
    const char* pszText;
};

// Registers the table for the module name (null: the running program). The entries must live as
// long as the program; registering a module again replaces its table.
void KrRegisterStringTable(const char* pszModule, std::span<const KrStringResource> table);

// The text with the number in the module's table; "" when the module or the number is unknown.
KrString KrLoadStringEx(const char* pszModule, unsigned int uId);

class KrStringTableRegistration {
public:
    KrStringTableRegistration(const char* pszModule, std::span<const KrStringResource> table) {
        KrRegisterStringTable(pszModule, table);
    }
};
