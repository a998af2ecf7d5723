// wirestat-capgen FILE SECONDS: a capture file of steady made-up traffic for a demonstration:
// a TCP transfer, a UDP stream, pings and ARP requests, the same in every second.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "capture_writer.h"
#include "demo_traffic.h"
#include "platform/suite_version.h"

namespace {

// A TCP transfer with a UDP stream beside every fifth frame, then one ping and one ARP request.
void WriteSecond(CaptureWriter& writer, int64_t llSecond) {
    for (int i = 0; i < kDemoTcpFramesPerSecond; ++i) {
        writer.Write(kDemoTcp, llSecond, i * 2000);
        if (i % 5 == 0) writer.Write(kDemoUdp, llSecond, i * 2000 + 1000);
    }
    writer.Write(kDemoPing, llSecond, 999000);
    writer.Write(kDemoArp, llSecond, 999500);
}

constexpr char kUsage[] =
    "usage: wirestat-capgen FILE SECONDS (1 to 3600)\n"
    "       wirestat-capgen --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return plat::PrintVersion("wirestat-capgen");
    }
    int nSeconds = 0;
    if (argc != 3 ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), nSeconds).ec != std::errc() ||
        nSeconds < 1 || nSeconds > 3600) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CaptureWriter writer(argv[1]);
    if (!writer.Ok()) {
        std::fprintf(stderr, "wirestat-capgen: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int64_t s = 0; s < nSeconds; ++s) WriteSecond(writer, kDemoStartSecond + s);
    return 0;
}
