// Reading, checking and writing back the configuration file.
#include "BusgateConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// Closes the descriptor it owns.
class FileDescriptor {
public:
    explicit FileDescriptor(int hFile) : _hFile(hFile) {}
    ~FileDescriptor() {
        if (_hFile >= 0) ::close(_hFile);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _hFile; }
    // Closes now so that a failed close can be told; the descriptor is gone either way.
    int Close() {
        const int nResult = ::close(_hFile);
        _hFile = -1;
        return nResult;
    }

private:
    int _hFile;
};

bool IsBoardLetter(char ch) { return ch == 0 || ch == 'A' || ch == 'B'; }

}  // namespace

// Opens read-only with O_CLOEXEC so that the descriptor is not inherited by a program this process
// may exec; fd closes the file on every return path.
bool ReadBusgateConfigFile(const std::filesystem::path& file, BusgateConfig& config) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    uint8_t ab[kBusgateConfigSize];
    size_t stRead = 0;
    // One read may deliver fewer bytes than asked, so the loop repeats until the buffer is full or
    // end of file (n == 0); EINTR is retried and any other error fails the whole read.
    while (stRead < sizeof(ab)) {
        const ssize_t n = ::read(fd.Get(), ab + stRead, sizeof(ab) - stRead);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        stRead += static_cast<size_t>(n);
    }
    // DecodeBusgateConfig gets only the count actually read, so bytes of ab past stRead are never
    // handed over as file content; an empty file still returns true.
    config = DecodeBusgateConfig(ab, stRead);
    return true;
}

int WriteBusgateConfigFile(const std::filesystem::path& file, const BusgateConfig& config) {
    uint8_t ab[kBusgateConfigSize];
    EncodeBusgateConfig(config, ab);
    // mkstemp replaces the six X's in place, which is why the string's own writable buffer is
    // passed; the temporary lies in the same directory so the later rename stays on one file
    // system.
    std::string strTemp = file.string() + ".XXXXXX";
    FileDescriptor fd(::mkstemp(strTemp.data()));
    if (fd.Get() < 0) return errno;
    int nError = 0;
    size_t stWritten = 0;
    // Loops until all bytes are written or a write fails; EINTR restarts the same write, and a
    // failure keeps its errno for the return value.
    while (nError == 0 && stWritten < sizeof(ab)) {
        const ssize_t n = ::write(fd.Get(), ab + stWritten, sizeof(ab) - stWritten);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            nError = errno;
        else
            stWritten += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; the configuration is as readable as any other file.
    if (nError == 0 && ::fchmod(fd.Get(), 0644) != 0) nError = errno;
    // fsync comes before rename so that the data is on disk before the file name points to it.
    if (nError == 0 && ::fsync(fd.Get()) != 0) nError = errno;
    // Close runs even after an earlier error, and its own errno is kept only when nothing failed
    // before it.
    if (fd.Close() != 0 && nError == 0) nError = errno;
    if (nError == 0 && ::rename(strTemp.c_str(), file.c_str()) != 0) nError = errno;
    // Any failed step removes the temporary; after a successful rename the temporary name no
    // longer exists, so nothing is unlinked.
    if (nError != 0) ::unlink(strTemp.c_str());
    return nError;
}

int CheckBusgateConfig(const BusgateConfig& config) {
    // Both 0 and 128..255 fail here, e.g. OwnAddress 200 gives 3.
    if (config.OwnAddress == 0 || config.OwnAddress > 127) return 3;
    if (!IsBoardLetter(config.BoardLetter[0]) || !IsBoardLetter(config.BoardLetter[1])) return 32;
    // {'A', 0} passes, {'C', 'A'} fails the line above, and {0, 0} fails here; both give 32.
    if (config.BoardLetter[0] == 0 && config.BoardLetter[1] == 0) return 32;
    return 0;
}

void CutBusgateConfig(BusgateConfig& config) {
    // Example: RepeatDelay 5 becomes 10 and 900 becomes 500; AckDelay has only an upper bound.
    if (config.RepeatDelay < kRepeatDelayMin) config.RepeatDelay = kRepeatDelayMin;
    if (config.RepeatDelay > kRepeatDelayMax) config.RepeatDelay = kRepeatDelayMax;
    if (config.AckDelay > kAckDelayMax) config.AckDelay = kAckDelayMax;
}

size_t BuildServerStationList(const BusgateConfig& config,
                              uint16_t (&ausStations)[kServerStationListSize]) {
    // Caps the count at the array's own size so that PartnerCount + PlcCount larger than
    // StationList never reads past it; the sum is taken in size_t so it cannot wrap.
    constexpr size_t kListed = sizeof(config.StationList);
    const size_t cStations =
        std::min<size_t>(size_t{config.PartnerCount} + config.PlcCount, kListed);
    size_t cIndexes = 0;
    for (size_t i = 0; i < cStations; ++i) {
        const uint8_t ucAddress = config.StationList[i];
        if (ucAddress == 0) continue;
        // 127 ends the list, so it cannot be a station.
        for (uint16_t usIndex = 0; usIndex < 127; ++usIndex) {
            // The first matching index wins and the break stops the search, so a bus address held
            // by several indexes maps to the lowest one.
            if (config.StationAddress[usIndex] != ucAddress) continue;
            bool bListed = false;
            for (size_t j = 0; j < cIndexes; ++j) bListed = bListed || ausStations[j] == usIndex;
            if (!bListed) ausStations[cIndexes++] = usIndex;
            break;
        }
    }
    // Example: StationList {5, 9, 5} with StationAddress[2] = 5 and [7] = 9 gives {2, 7, 127, 0}
    // and returns 2.
    ausStations[cIndexes] = 127;
    ausStations[cIndexes + 1] = 0;
    return cIndexes;
}

AliveTimers DeriveAliveTimers(const BusgateConfig& config) {
    // Products are taken in 32 bits; AliveInterval 10 gives delay 10000, station timeout 30000 and
    // counter 10010.
    const uint32_t ulDelayMs = uint32_t{config.AliveInterval} * 1000;
    return {ulDelayMs, static_cast<int32_t>(uint32_t{config.AliveInterval} * 3000), ulDelayMs + 10};
}

uint8_t PartnerSap(const BusgateConfig& config) {
    // Unsigned: the 16-bit counts would overflow an int, and only the low 8 bits count anyway.
    const uint32_t ulSap = uint32_t{config.PlcCount} * config.SapsPerPlc + config.OwnAddress + 4;
    // Example: PlcCount 20, SapsPerPlc 12, OwnAddress 20 give 264, kept as 8.
    return static_cast<uint8_t>(ulSap);
}
