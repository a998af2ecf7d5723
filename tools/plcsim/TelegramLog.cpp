/*
 * Writes log lines either to stdout or to a file it opens and owns, and flushes after every line.
 */
#include "TelegramLog.h"

namespace plcsim {

void TelegramLog::Closer::operator()(std::FILE* pFile) const { std::fclose(pFile); }

TelegramLog::TelegramLog() : file_(stdout) {}

TelegramLog::TelegramLog(const std::filesystem::path& file)
    : owned_(std::fopen(file.c_str(), "w")), file_(owned_.get()) {
    if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0);
}

void TelegramLog::Telegram(std::string_view svDirection, std::string_view svBus,
                           std::span<const uint8_t> telegram) {
    Note(std::string(svDirection) + " " + std::string(svBus) + " " + HexBytes(telegram));
}

void TelegramLog::Note(std::string_view svText) {
    std::fprintf(file_, "%.*s\n", static_cast<int>(svText.size()), svText.data());
    std::fflush(file_);
}

// Uppercase digit pairs separated by single spaces, so {0x0A, 0xFF} gives "0A FF". No bytes give
// an empty string.
std::string HexBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t uc : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[uc >> 4];
        text += kDigits[uc & 15];
    }
    return text;
}

}  // namespace plcsim
