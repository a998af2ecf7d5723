// The bytes of a whole file, read-only: a regular file is mapped, anything else (a pipe) read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace recdump {

class FileBytes {
public:
    // The file's bytes, or nothing with the reason in error.
    static std::unique_ptr<FileBytes> Open(const std::filesystem::path& file, std::string& error);

    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    void* pMapped_ = nullptr;  // owned mapping of bytes_.size() bytes, when mapped
    std::vector<uint8_t> read_;
    std::span<const uint8_t> bytes_;
};

}  // namespace recdump
