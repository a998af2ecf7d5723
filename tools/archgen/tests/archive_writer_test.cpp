/*
 * Checks WriteArchive and ValueBits by writing into a temporary directory per test and reading
 * bytes back at fixed offsets. ArchiveWriterTest adds helpers that read raw bytes and logical
 * record numbers from the written file, and Object builds an ObjectPlan from its pattern fields.
 * The cases cover where the header and directory land, ring wrapping with overrides, sparseness,
 * an explicit file size, refusal while a reader holds a lock, and the value encodings.
 */
#include "archive_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TempDir.h"

namespace archgen {
namespace {

namespace fs = std::filesystem;

// start, step and status default to zero, and rawBits stays unset.
ObjectPlan Object(int64_t number, const char* pszPointId, uint32_t valueFormat, double start = 0,
                  double step = 0, uint16_t status = 0) {
    ObjectPlan object;
    object.number = number;
    object.pointId = pszPointId;
    object.valueFormat = valueFormat;
    object.start = start;
    object.step = step;
    object.status = status;
    return object;
}

class ArchiveWriterTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = (dir_ / "a.bin").string();
    }

    // Opens the file afresh on each call. The EXPECT flags a short read, as happens past the end
    // of a cut file.
    std::vector<uint8_t> ReadAt(int64_t offset, size_t size) {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(offset);
        std::vector<uint8_t> bytes(size);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(size));
        return bytes;
    }
    // The first 8 bytes of physical record p, read as a little-endian logical record number.
    int64_t LogRecNo(int64_t p) {
        return binarch::LoadLe<int64_t>(ReadAt(binarch::RecordOffset(p), 8).data());
    }

    std::string path_;
};

TEST_F(ArchiveWriterTest, HeaderAndDirectoryEntryAtTheirOffsets) {
    ArchivePlan plan;
    plan.interval = 15;
    plan.maxRecords = 10;
    plan.start = SYSTEMTIME{2010, 11, 2, 2, 13, 49, 37, 123};
    plan.objects.push_back(Object(42, "TEMP_1", binarch::kFormatFloat));
    ASSERT_EQ(WriteArchive(path_, plan), "");

    auto header = ReadAt(0, binarch::kHeaderSize);
    // Offsets 0, 4 and 12 are written as literals, so the test also fixes where version, interval
    // and maxRecords sit in the header.
    EXPECT_EQ(binarch::LoadLe<int32_t>(header.data()), 1);
    EXPECT_EQ(binarch::LoadLe<int64_t>(header.data() + 4), 15);
    EXPECT_EQ(binarch::LoadLe<int64_t>(header.data() + 12), 10);
    SYSTEMTIME st = binarch::LoadStartTime(header.data());
    EXPECT_EQ(st.wYear, 2010);
    // plan.start is set directly, so this weekday is the stored 2 read back, not a value from
    // DayOfWeek.
    EXPECT_EQ(st.wDayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(st.wSecond, 37);
    EXPECT_EQ(st.wMilliseconds, 123);

    // Object n's directory entry is 27 bytes at 36 + 27 * n, and its value format starts at byte
    // 23.
    auto entry = ReadAt(36 + 27 * 42, 27);
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.data()), "TEMP_1");
    EXPECT_EQ(binarch::LoadLe<uint32_t>(entry.data() + 23), 0x03020000u);
    // With no samples there are no records, so the file ends at the directory's end: 36 + 27 *
    // 65536 = 0x1B0024.
    EXPECT_EQ(fs::file_size(path_), 0x1B0024u);
}

TEST_F(ArchiveWriterTest, WrappedRingKeepsNewestSamplesAndTheirValues) {
    ArchivePlan plan;
    plan.maxRecords = 10;
    plan.samples = 13;
    plan.objects.push_back(Object(1, "A", binarch::kFormatLong, -5, 2, 7));
    plan.objects.push_back(Object(9000, "B", binarch::kFormatFloat, 0.5, 1));
    plan.logRecNoOverrides[6] = binarch::kEmptyLogRecNo;
    plan.logRecNoOverrides[7] = 5;
    ASSERT_EQ(WriteArchive(path_, plan), "");

    EXPECT_EQ(fs::file_size(path_), static_cast<uintmax_t>(binarch::RecordOffset(10)));
    // 13 samples in 10 slots: slots 0 to 2 wrap to hold 10 to 12, slot 6 is forced empty, and slot
    // 7 repeats logical 5.
    const int64_t expected[] = {10, 11, 12, 3, 4, 5, -1, 5, 8, 9};
    for (int64_t p = 0; p < 10; ++p) EXPECT_EQ(LogRecNo(p), expected[p]) << "record " << p;

    // Record 1 holds logical 11: A = -5 + 2 * 11, status 7; B = 11.5 as a float.
    auto a = ReadAt(binarch::RecordOffset(1) + binarch::SlotOffset(1), 6);
    // -5 + 2 * 11 = 17.
    EXPECT_EQ(binarch::LoadLe<int32_t>(a.data()), 17);
    EXPECT_EQ(binarch::LoadLe<uint16_t>(a.data() + 4), 7);
    auto b = ReadAt(binarch::RecordOffset(1) + binarch::SlotOffset(9000), 4);
    EXPECT_EQ(binarch::LoadLe<float>(b.data()), 11.5f);
    // An empty record carries no values.
    auto empty = ReadAt(binarch::RecordOffset(6) + binarch::SlotOffset(1), 6);
    // The file was emptied before writing, and an empty record writes only its marker, so its
    // slots read as zeros.
    EXPECT_EQ(empty, std::vector<uint8_t>(6, 0));
}

TEST_F(ArchiveWriterTest, LargeRingIsSparse) {
    ArchivePlan plan;
    plan.maxRecords = 2000;
    plan.samples = 2000;
    plan.objects.push_back(Object(1, "A", binarch::kFormatLong, 0, 1));
    ASSERT_EQ(WriteArchive(path_, plan), "");
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The size counts all 2000 records, while st_blocks counts only the blocks the writes actually
    // touched.
    EXPECT_EQ(st.st_size, binarch::RecordOffset(2000));
    // About one file-system block per record instead of 393,224 bytes.
    EXPECT_LT(st.st_blocks * 512, st.st_size / 20);
}

TEST_F(ArchiveWriterTest, SizeCutsOrExtendsTheFile) {
    ArchivePlan plan;
    plan.samples = 2;
    // 1000 bytes lies inside the directory, so both records and most entries are cut away.
    plan.fileSize = 1000;
    ASSERT_EQ(WriteArchive(path_, plan), "");
    EXPECT_EQ(fs::file_size(path_), 1000u);
    // This second run ends the file halfway through physical record 1.
    plan.fileSize = binarch::RecordOffset(1) + binarch::kRecordSize / 2;
    ASSERT_EQ(WriteArchive(path_, plan), "");
    EXPECT_EQ(fs::file_size(path_), static_cast<uintmax_t>(*plan.fileSize));
}

TEST_F(ArchiveWriterTest, ArchiveHeldByAReaderIsNotOverwritten) {
    ASSERT_EQ(WriteArchive(path_, ArchivePlan{}), "");
    int fd = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock locks on separate open descriptions conflict even within one process, so
    // WriteArchive's LOCK_EX | LOCK_NB fails here.
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    ArchivePlan plan;
    plan.samples = 5;
    EXPECT_NE(WriteArchive(path_, plan), "");
    close(fd);
    // The file still has the first run's size for zero records, so the refused run did not
    // truncate it.
    EXPECT_EQ(fs::file_size(path_), 0x1B0024u);
}

TEST(ValueBitsTest, FormatsStoreTheirOwnRepresentation) {
    ObjectPlan object = Object(1, "X", binarch::kFormatUnsigned, -1);
    // llround(-1) is -1, which wraps to 0xFFFFFFFF when stored in 32 bits.
    EXPECT_EQ(ValueBits(object, 0), 0xFFFFFFFFu);
    object.valueFormat = binarch::kFormatLong;
    object.step = 0.5;
    EXPECT_EQ(ValueBits(object, 5), 2u);  // -1 + 0.5 * 5 = 1.5 rounds to 2
    object.rawBits = 0x12345678;
    // rawBits overrides the start and step pattern for every logical record.
    EXPECT_EQ(ValueBits(object, 5), 0x12345678u);
}

}  // namespace
}  // namespace archgen
