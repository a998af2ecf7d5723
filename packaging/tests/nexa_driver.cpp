// A program of another project: finds an object of the sample plant through the client library.
#include <cstdio>

#include "nexa/nexa_operator.h"

int main(int argc, char** argv) {
    if (argc != 2 || DosvConnectApp("pkgdriver", argv[1]) != 0) return 1;
    const OBJNUM obj = DoGetObjNumHelper("BAT_S1_C1");
    std::printf("BAT_S1_C1 %u, server %d\n", static_cast<unsigned>(obj), nexa::op::ServerLoaded());
    DosvDisconnectApp();
    return obj == 300 ? 0 : 1;
}
