// A monitor's text log: a file of bounded size that is rewritten from its start when full.
//
// "===BOF===\r\n" marks where a run began, "===EOF===\r\n" where the valid text ends; the file is
// never truncated, so whatever follows the end marker is left over from an earlier pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

class RingLog {
public:
    // Every text also goes to pConsole, which must outlive the log; ullLimit is the size in bytes
    // the text may reach before writing starts again at the beginning.
    RingLog(std::FILE* pConsole, uint64_t ullLimit);
    ~RingLog();
    RingLog(const RingLog&) = delete;
    RingLog& operator=(const RingLog&) = delete;

    // Opens (or creates) the file and continues at its first end marker, or at its start when
    // there is none, with a begin marker. When the file cannot be opened or read, the log stays
    // closed and only the console gets the texts.
    void OpenLog(const std::filesystem::path& path);

    // Prints the text, then writes it over the current end marker (or at the start of the file
    // when it would pass the limit) followed by a new end marker.
    void WriteLog(std::string_view svText);

    // Where the next end marker would be overwritten; nothing while the log is closed.
    std::optional<uint64_t> Position() const { return m_ullPos; }

private:
    std::optional<uint64_t> FindEndMarker() const;
    bool WriteAt(std::string_view svText);
    void Close();

    std::FILE* m_pConsole;
    uint64_t m_ullLimit;
    int m_fd = -1;
    std::optional<uint64_t> m_ullPos;
};
