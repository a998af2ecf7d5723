// The environment of a Busgate started by a test: everything it and its peers share lives in the
// test's own folder.
#pragma once

#include <filesystem>

// Points the server (UsePrivateNexa), the virtual buses, the bus map (dir/linkcore.conf), the
// TESSERA folder and the runtime folder (where the single-instance lock lives) into dir, so that
// no other test's driver is seen.
void UseBusgateEnvironment(const std::filesystem::path& dir);
