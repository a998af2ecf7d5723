// libFuzzer entry point for the server's two readers of outside input. The first byte chooses:
// 0 the rest is a DO file; otherwise the rest is a stream of request frames (32-bit length and
// payload) that one connection sends to a server holding a small project.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "project/do_file.h"
#include "server/dispatcher.h"

namespace {

constexpr size_t kMaxFrames = 256;

const char kProject[] =
    "NEXA-DO 1\n"
    "station 1 \"One\"\n"
    "object 1 $SHUTDOWN type=18 format=long\n"
    "object 10 A type=3 station=1 attr=159\n"
    "object 11 B type=16 format=status station=1 ref=1 adr=F1.2\n"
    "section S A B\n";

void ParseDoFile(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    nexa::ParseProject(in, "fuzz.do");
}

void ServeFrames(const uint8_t* data, size_t size) {
    std::istringstream text(kProject);
    nexa::ProjectLoad load = nexa::ParseProject(text, "fuzz.do");
    if (!load.project) __builtin_trap();
    nexa::ServerState state(std::move(*load.project), 0);
    nexa::Dispatcher dispatcher(state, 1);
    nexa::ClientContext client;
    client.id = 1;
    size_t pos = 0;
    for (size_t frames = 0; frames < kMaxFrames && size - pos >= nexa::kFrameHeaderBytes;
         ++frames) {
        uint32_t length = nexa::FrameLength(data + pos);
        pos += nexa::kFrameHeaderBytes;
        if (length > size - pos) break;
        nexa::ByteWriter reply;
        nexa::Outcome outcome = dispatcher.Handle(client, {data + pos, length}, reply);
        pos += length;
        if (outcome == nexa::Outcome::kClose || outcome == nexa::Outcome::kShutdown) break;
    }
    dispatcher.ClientGone(client);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] == 0) {
        ParseDoFile(data + 1, size - 1);
    } else {
        ServeFrames(data + 1, size - 1);
    }
    return 0;
}
