// What the program tests cannot reach: a file that shrinks under the reader, and a directory
// entry whose point id fills all 23 bytes.
#include "BinArch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "TempDir.h"
#include "archive_writer.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"

namespace {

namespace fs = std::filesystem;

class BinArchTest : public ::testing::Test {
protected:
    // The memory pool is allocated once for the suite, as main does before opening anything.
    static void SetUpTestSuite() { KrGranularity::_AllocMem(0x4000000); }

    // Each test gets a fresh archive of 3 samples with object 1 "A" in long format; WriteArchive
    // returns an empty string on success.
    void SetUp() override {
        path_ = (dir_.Path() / "archive.bin").string();
        archgen::ArchivePlan plan;
        plan.samples = 3;
        archgen::ObjectPlan object;
        object.number = 1;
        object.pointId = "A";
        object.valueFormat = binarch::kFormatLong;
        plan.objects.push_back(object);
        ASSERT_EQ(archgen::WriteArchive(path_, plan), "");
    }

    // Returns the message of the KrError that f throws, or "(no error)"; other exceptions
    // propagate.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const KrError& error) {
            return error.GetCharPtr();
        }
        return "(no error)";
    }

    TempDir dir_;
    std::string path_;
};

TEST_F(BinArchTest, ShortReadsAreErrorsNotStaleBuffers) {
    BinArch binArch;
    binArch.Open(path_.c_str());
    ASSERT_EQ(binArch.GetActNumRecords(), 3);
    // The file loses its last record and a half while the reader holds it.
    fs::resize_file(path_, binarch::RecordOffset(1) + binarch::kRecordSize / 2);
    uint8_t abSlot[binarch::kSlotSize];
    std::vector<uint8_t> abRecord(binarch::kRecordSize);
    // Reading only the logical number of record 1 succeeds, because it needs just the leading
    // bytes, which lie in the kept half.
    EXPECT_EQ(binArch.ReadLogRecNo(1), 1);
    EXPECT_EQ(ErrorOf([&] { binArch.ReadLogRecNo(2); }), "BinArch::ReadLogRecNo: ReadFile failed");
    EXPECT_EQ(ErrorOf([&] { binArch.ReadValue(2, 1, abSlot); }), "BinArch::ReadValue failed");
    // The whole of record 1 is no longer there.
    EXPECT_EQ(ErrorOf([&] { binArch.ReadRecord(1, abRecord.data()); }),
              "BinArch::ReadRecord: ReadFile failed");
    EXPECT_EQ(ErrorOf([&] { binArch.SeekRecord(-1); }),
              "Cannot move file pointer to phys recno -1");
    EXPECT_EQ(ErrorOf([&] { binArch.ReadValue(0, 65536, abSlot); }),
              "Cannot move file pointer to obj in phys. record 0");
}

TEST_F(BinArchTest, PointIdFillingItsEntryStaysInsideIt) {
    // 23 letters and no terminator, followed by a value format whose bytes are letters too.
    int fd = open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Overwrites entry 1 from its start: the point id and the value format bytes that follow it.
    ASSERT_EQ(pwrite(fd, "ABCDEFGHIJKLMNOPQRSTUVWDCBA", 27, binarch::DirEntryOffset(1)), 27);
    close(fd);
    BinArch binArch;
    binArch.Open(path_.c_str());
    // Only the 23 bytes inside the entry match, case ignored; the longer text that also spans the
    // format bytes does not, so 0 is returned.
    EXPECT_EQ(binArch.FindObject("abcdefghijklmnopqrstuvw"), 1);
    EXPECT_EQ(binArch.FindObject("ABCDEFGHIJKLMNOPQRSTUVWDCBA"), 0);
    testing::internal::CaptureStdout();
    binArch.PrintObjectList();
    // The printed id stops after 23 letters, and the four letters after it appear as the hex value
    // format.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ObjNum\tPointId\tValueFormat\n1\t\"ABCDEFGHIJKLMNOPQRSTUVW\"\t41424344\n\n");
}

}  // namespace
