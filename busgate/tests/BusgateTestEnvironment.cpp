/*
 * Points the server, virtual-bus, bus-map, TESSERA and runtime paths of a Busgate under test into
 * one folder, first creating the runtime folder with owner-only permissions.
 */
#include "BusgateTestEnvironment.h"

#include <stdlib.h>

#include "PrivateNexad.h"

void UseBusgateEnvironment(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    UsePrivateNexa(dir);
    ::setenv("FDLBUS_DIR", (dir / "bus").c_str(), 1);
    ::setenv("LINKCORE_CONF", (dir / "linkcore.conf").c_str(), 1);
    ::setenv("TESSERA_DIR", dir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::unsetenv("NEXA_DEBUG_FILE");
}
