// wirestat-capgen FILE SECONDS: a capture file of steady made-up traffic for a demonstration:
// a TCP transfer, a UDP stream, pings and ARP requests, the same in every second.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "capture_writer.h"
#include "platform/suite_version.h"

namespace {

constexpr int64_t kStartSecond = 1767225600;  // 2026-01-01 00:00:00 UTC

void WriteSecond(CaptureWriter& writer, int64_t llSecond) {
    FrameSpec tcp{.bProtocol = 6,
                  .src = {192, 168, 10, 21},
                  .dst = {192, 168, 10, 5},
                  .usSrcPort = 49152,
                  .usDstPort = 445,
                  .ulWireLength = 1514};
    FrameSpec udp{.bProtocol = 17,
                  .src = {192, 168, 10, 30},
                  .dst = {239, 1, 2, 3},
                  .usSrcPort = 5004,
                  .usDstPort = 5004,
                  .ulWireLength = 1342};
    FrameSpec ping{
        .bProtocol = 1, .src = {192, 168, 10, 5}, .dst = {192, 168, 10, 1}, .ulWireLength = 98};
    FrameSpec arp{.usEtherType = 0x0806, .ulWireLength = 60};
    for (int i = 0; i < 500; ++i) {
        writer.Write(tcp, llSecond, i * 2000);
        if (i % 5 == 0) writer.Write(udp, llSecond, i * 2000 + 1000);
    }
    writer.Write(ping, llSecond, 999000);
    writer.Write(arp, llSecond, 999500);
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
    for (int64_t s = 0; s < nSeconds; ++s) WriteSecond(writer, kStartSecond + s);
    return 0;
}
