// libFuzzer entry point for Busgate's configuration record: the input is the configuration file.
// It is read, checked, cut into range and asked for every value the driver derives at start,
// then written and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BusgateConfig.h"
#include "BusgateConfigFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ConfigFile() {
    static const fs::path file =
        (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("busgate_config_fuzz_" + std::to_string(::getpid()) + ".cfg");
    return file;
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        fs::remove(ConfigFile(), ec);
    }
};

void Derive(BusgateConfig& config) {
    (void)CheckBusgateConfig(config);
    CutBusgateConfig(config);
    uint16_t ausStations[kServerStationListSize];
    (void)BuildServerStationList(config, ausStations);
    (void)DeriveAliveTimers(config);
    (void)PartnerSap(config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const RemoveAtExit removeAtExit;
    BusgateConfig decoded = DecodeBusgateConfig(data, size);
    Derive(decoded);

    if (FILE* out = std::fopen(ConfigFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    BusgateConfig config;
    if (!ReadBusgateConfigFile(ConfigFile(), config)) return 0;
    Derive(config);
    if (WriteBusgateConfigFile(ConfigFile(), config) != 0) return 0;
    BusgateConfig again;
    if (ReadBusgateConfigFile(ConfigFile(), again)) Derive(again);
    return 0;
}
