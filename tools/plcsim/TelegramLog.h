// The telegram log: one line per telegram sent ("tx <bus> <hex>") or received ("rx <bus> <hex>"),
// and notes, to a file or standard output, line-buffered so that a reader sees whole lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plcsim {

class TelegramLog {
public:
    // Standard output.
    TelegramLog();
    // The file, created or truncated; Good() tells whether it could be opened.
    explicit TelegramLog(const std::filesystem::path& file);

    bool Good() const { return file_ != nullptr; }
    void Telegram(std::string_view svDirection, std::string_view svBus,
                  std::span<const uint8_t> telegram);
    void Note(std::string_view svText);

private:
    struct Closer {
        void operator()(std::FILE* pFile) const;
    };
    std::unique_ptr<std::FILE, Closer> owned_;
    std::FILE* file_ = nullptr;
};

// "05 02 00 ..." in upper-case hexadecimal.
std::string HexBytes(std::span<const uint8_t> bytes);

}  // namespace plcsim
