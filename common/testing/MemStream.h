// A FILE* whose output the test reads back, for code that writes to a console stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

class MemStream {
public:
    MemStream() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemStream() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(buffer_);
    }
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    std::FILE* get() const { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};
