// dBASE III memo files: each memo is read on its own, not with the rest of the file after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api_context.h"
#include "byte_order.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

class CountingFile final : public File {
public:
    CountingFile(std::unique_ptr<File> inner, long long& bytesRead)
        : inner_(std::move(inner)), bytesRead_(bytesRead) {}
    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        const long long got = inner_->readAt(offset, buffer);
        if (got > 0) bytesRead_ += got;
        return got;
    }
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        return inner_->writeAt(offset, bytes);
    }
    long long size() override { return inner_->size(); }
    bool truncate(uint64_t length) override { return inner_->truncate(length); }
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return inner_->tryLock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { inner_->unlock(offset, length); }

private:
    std::unique_ptr<File> inner_;
    long long& bytesRead_;
};

// A dBASE III table with one memo field and its DBT: memo i (from 1) in block i, ended by two
// 0x1A, and the last memo, long, running over several blocks.
void writeDbtTable(const std::string& base, const std::vector<std::string>& memos) {
    constexpr size_t kBlock = 512;
    std::string dbf(32 + 32 + 1, '\0');
    dbf[0] = static_cast<char>(0x83);
    dbf[1] = 124;
    dbf[2] = dbf[3] = 1;
    Le32::store(dbf, 4, static_cast<uint32_t>(memos.size()));
    Le16::store(dbf, 8, 65);
    Le16::store(dbf, 10, 11);
    std::memcpy(&dbf[32], "NOTE", 4);
    dbf[32 + 11] = 'M';
    Le32::store(dbf, 32 + 12, 1);
    dbf[32 + 16] = 10;
    dbf[64] = 0x0D;
    std::string dbt(kBlock, '\0');
    for (const std::string& memo : memos) {
        char ref[32];
        std::snprintf(ref, sizeof ref, " %10zu", dbt.size() / kBlock);
        dbf += ref;
        dbt += memo + "\x1A\x1A";
        dbt.resize((dbt.size() + kBlock - 1) / kBlock * kBlock, '\0');
    }
    Le32::store(dbt, 0, static_cast<uint32_t>(dbt.size() / kBlock));
    dbf += '\x1A';
    writeFile(base + ".dbf", dbf);
    writeFile(base + ".dbt", dbt);
}

TEST_F(XbaseTest, DbtMemosAreReadAloneInAPass) {
    std::vector<std::string> memos;
    for (int i = 0; i < 200; ++i) memos.push_back("memo " + std::to_string(i));
    memos.push_back(std::string(3000, 'L'));  // longer than a block
    writeDbtTable(path("old"), memos);
    const long long fileSize = static_cast<long long>(readFile(path("old.dbt")).size());

    long long dbtRead = 0;
    cb_.context->setOpener([&](const std::filesystem::path& p, OpenMode mode, ShareMode share) {
        OpenResult result = openPosixFile(p, mode, share);
        if (result.file && p.extension() == ".dbt") {
            result.file = std::make_unique<CountingFile>(std::move(result.file), dbtRead);
        }
        return result;
    });
    DATA4* t = d4open(&cb_, path("old").c_str());
    ASSERT_NE(t, nullptr);
    size_t i = 0;
    for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1), ++i) {
        FIELD4* note = d4field(t, "NOTE");
        ASSERT_LT(i, memos.size());
        EXPECT_EQ(std::string(f4memoPtr(note), f4memoLen(note)), memos[i]) << i;
    }
    EXPECT_EQ(i, memos.size());
    // Each memo costs about its own blocks; reading on to the end of the file each time would
    // cost about a hundred times the file here.
    EXPECT_LT(dbtRead, 2 * fileSize);
}

}  // namespace
}  // namespace xbase::test
