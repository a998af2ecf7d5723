// libFuzzer entry point for Busgate's configuration record: the input is the configuration file.
// It is read, checked, cut into range and asked for every value the driver derives at start,
// then written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BusgateConfig.h"
#include "BusgateConfigFile.h"
#include "fuzz_work_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ConfigFile() {
    static const FuzzWorkDir dir("busgate_config_fuzz_");
    static const fs::path file = dir.Path() / "busgate.cfg";
    return file;
}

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
