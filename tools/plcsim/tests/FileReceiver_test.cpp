// The receiving end of a file transfer: a whole transfer, every refusal and error report, the
// scenario's rules and the resources left for a chunk that is to fail.
#include "FileReceiver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "FileSender.h"
#include "TempDir.h"

namespace plcsim {
namespace {

using testing::Bytes;

// Drives one FileReceiver writing into a temporary "in" folder, feeding it records built by the
// FileSender helpers and checking its answers, the folder's contents and the log file. Take gives
// no answer for an accepted chunk, a handshake answer for access, header and close, or an error
// report naming the stage that failed. The log lines start "file 5", the first number given to the
// receiver. Each test leaves the receiver in whatever state its last record left it, so later
// steps depend on the order of the earlier ones.
const FileAnswer kGranted{FileKind::kHandshake, kFileGranted};
const FileAnswer kHeaderAccepted{FileKind::kHandshake, kFileHeaderAccepted};
const FileAnswer kCloseAccepted{FileKind::kHandshake, kFileCloseAccepted};

// Stages as the tests use them: 1 access, 2 header, 3 data, 4 close.
FileAnswer ErrorReport(uint32_t ulStage) { return {FileKind::kError, ulStage}; }

// Index times 7 plus 3, cut to a byte, so no run of zeros can hide a misplaced chunk; index 37
// gives 262, stored as 6.
Bytes Pattern(size_t stSize) {
    Bytes bytes(stSize);
    for (size_t i = 0; i < stSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

class FileReceiverTest : public TempDirTest {
protected:
    // The folder must exist and the log be open before the receiver is built, as the receiver
    // takes the log by reference; both are optionals so they can be built from dir_ only after the
    // base SetUp.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
        std::filesystem::create_directory(dir_ / "in");
        log_.emplace(dir_ / "log");
        receiver_.emplace(dir_ / "in", 5, 24, 3, *log_);
    }

    // The answer to the one record of these bytes.
    std::optional<FileAnswer> Take(const Bytes& record) {
        // A block that does not split gives nullopt, the same as "no answer", so the EXPECT here
        // is what reports it.
        const auto records = SplitFileRecords(record);
        EXPECT_TRUE(records && records->size() == 1);
        return records ? receiver_->Take(records->front()) : std::nullopt;
    }
    // A failed ASSERT returns only from this helper, so the calling test runs on after it.
    void Start(const std::string& name, uint32_t ulSize) {
        ASSERT_EQ(Take(testing::AccessRecord()), kGranted);
        ASSERT_EQ(Take(testing::HeaderRecord(name, ulSize)), kHeaderAccepted);
    }
    std::string Log() const {
        std::ifstream input(dir_ / "log");
        return std::string(std::istreambuf_iterator<char>(input), {});
    }
    // Names in directory order; the tests compare against one name or none, so order does not
    // matter.
    std::vector<std::string> Received() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "in")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::optional<TelegramLog> log_;
    std::optional<FileReceiver> receiver_;
};

TEST_F(FileReceiverTest, AnOddFileOverSeveralChunksAppearsWholeOnlyAfterTheClose) {
    // The loop visits offsets 0, 208 and 416 with counts 208, 208 and 35, numbering the chunks 1
    // to 3 and sending each twice.
    const Bytes file = Pattern(451);                    // 208 + 208 + 35
    std::ofstream(dir_ / "in" / "PLANT.CFG") << "old";  // replaced
    ASSERT_EQ(Take(testing::AccessRecord()), kGranted);
    ASSERT_EQ(Take(testing::HeaderRecord("PLANT.CFG", 451, 1700000000)), kHeaderAccepted);
    for (uint32_t ulChunk = 1, ulOffset = 0; ulOffset < file.size(); ++ulChunk) {
        const size_t stCount = std::min<size_t>(kFileChunkMax, file.size() - ulOffset);
        const Bytes data(file.begin() + ulOffset, file.begin() + ulOffset + stCount);
        EXPECT_EQ(Take(testing::DataRecord(ulChunk, ulOffset, data)), std::nullopt);
        // The driver repeats a chunk whose confirmation it did not get: passed over.
        EXPECT_EQ(Take(testing::DataRecord(ulChunk, ulOffset, data)), std::nullopt);
        ulOffset += static_cast<uint32_t>(stCount);
    }
    // Until the close, the received bytes are kept apart from the target, which still holds its
    // old contents.
    std::ifstream before(dir_ / "in" / "PLANT.CFG");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");

    EXPECT_EQ(Take(testing::CloseRecord("PLANT.CFG", 451, 451)), kCloseAccepted);
    std::ifstream after(dir_ / "in" / "PLANT.CFG", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(after), {}), file);
    // The whole file replaced the old one and the folder holds nothing else.
    EXPECT_EQ(Received(), std::vector<std::string>{"PLANT.CFG"});  // no temporary file left
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "in" / "PLANT.CFG").c_str(), &info), 0);
    // The modification time comes from the header record.
    EXPECT_EQ(info.st_mtime, 1700000000);
    EXPECT_NE(Log().find("file 5 received PLANT.CFG 451 bytes\n"), std::string::npos) << Log();
}

TEST_F(FileReceiverTest, RecordsThatDoNotFitTheTransferGetAnErrorReportAndNoFile) {
    const Bytes data = Pattern(10);
    const struct {
        const char* pszWhat;
        std::function<Bytes()> record;  // after access and a header for "A.BIN" of 10 bytes
        uint32_t ulStage;
        const char* pszLog;
    } kCases[] = {
        {"bad checksum", [&] { return testing::DataRecord(1, 0, data, 1); }, 3,
         "file 5 bad checksum chunk 1\n"},
        {"chunk out of order", [&] { return testing::DataRecord(2, 0, data); }, 3,
         "file 5 chunk 2 where 1 was due\nfile 5 error 3\n"},
        {"offset not the bytes so far", [&] { return testing::DataRecord(1, 4, data); }, 3,
         "file 5 error 3\n"},
        {"chunk past the size", [&] { return testing::DataRecord(1, 0, Pattern(11)); }, 3,
         "file 5 error 3\n"},
        {"close before the last byte", [&] { return testing::CloseRecord("A.BIN", 10, 0); }, 4,
         "file 5 error 4\n"},
        {"close of another file", [&] { return testing::CloseRecord("B.BIN", 10, 10); }, 4,
         "file 5 error 4\n"},
        {"header again without access", [&] { return testing::HeaderRecord("A.BIN", 10); }, 2,
         "file 5 error 2\n"},
    };
    // An error ends the transfer, so each case opens its own with Start.
    for (const auto& c : kCases) {
        Start("A.BIN", 10);
        EXPECT_EQ(Take(c.record()), ErrorReport(c.ulStage)) << c.pszWhat;
        EXPECT_NE(Log().find(c.pszLog), std::string::npos) << c.pszWhat << "\n" << Log();
        // The transfer is over: its close is refused too.
        EXPECT_EQ(Take(testing::CloseRecord("A.BIN", 10, 10)), ErrorReport(kStageClose));
    }
    EXPECT_TRUE(Received().empty());

    // The chunk is accepted while the folder exists; only the close, which creates the file,
    // fails.
    Start("A.BIN", 10);  // the folder is gone when the close comes
    EXPECT_EQ(Take(testing::DataRecord(1, 0, data)), std::nullopt);
    std::filesystem::remove(dir_ / "in");
    EXPECT_EQ(Take(testing::CloseRecord("A.BIN", 10, 10)), ErrorReport(kStageClose));
    EXPECT_NE(Log().find("file 5 cannot create a file in "), std::string::npos) << Log();
}

TEST_F(FileReceiverTest, NamesWithAFolderPartAreRefused) {
    // Each name needs its own access grant, because a refused header ends the transfer.
    for (const char* pszName : {"../x", "a/b", "/etc", "..", ".", "", "c\\d"}) {
        EXPECT_FALSE(SafeFileName(pszName)) << pszName;
        ASSERT_EQ(Take(testing::AccessRecord()), kGranted);
        EXPECT_EQ(Take(testing::HeaderRecord(pszName, 1)), ErrorReport(kStageHeader)) << pszName;
    }
    // Dots inside or at the start of a name are allowed; only "." and ".." themselves are refused.
    for (const char* pszName : {"a..b", ".hidden", "PLANT.CFG"}) EXPECT_TRUE(SafeFileName(pszName));
    EXPECT_NE(Log().find("file 5 name \"../x\" is empty or has a folder part\nfile 5 error 2\n"),
              std::string::npos);
}

TEST_F(FileReceiverTest, ScenarioRulesRefuseAccessAndFailAStageOnce) {
    // A refusal is a handshake answer, not an error report; the header that follows fails at stage
    // 2 because no access was granted.
    receiver_->SetRefusing(true);
    EXPECT_EQ(Take(testing::AccessRecord()), (FileAnswer{FileKind::kHandshake, kFileRefused}));
    EXPECT_EQ(Take(testing::HeaderRecord("A.BIN", 0)), ErrorReport(kStageHeader));
    receiver_->SetRefusing(false);

    // The rule fails the stage once: the first access gets error 1, the second is granted.
    receiver_->FailStage(kStageAccess);
    EXPECT_EQ(Take(testing::AccessRecord()), ErrorReport(kStageAccess));
    EXPECT_EQ(Take(testing::AccessRecord()), kGranted);

    receiver_->FailStage(kStageClose);
    // The access granted just above still stands, so the header needs no new one; the empty file
    // reaches the close, which fails once, and a second transfer creates it.
    EXPECT_EQ(Take(testing::HeaderRecord("EMPTY", 0)), kHeaderAccepted);
    EXPECT_EQ(Take(testing::CloseRecord("EMPTY", 0, 0)), ErrorReport(kStageClose));
    Start("EMPTY", 0);
    EXPECT_EQ(Take(testing::CloseRecord("EMPTY", 0, 0)), kCloseAccepted);
    EXPECT_EQ(Received(), std::vector<std::string>{"EMPTY"});
    EXPECT_NE(Log().find("file 5 refused\n"), std::string::npos);
    EXPECT_NE(Log().find("file 5 error 1\n"), std::string::npos);
}

// With chunk 3 set to fail, the wanted count stops short of it: 1 before the header, 2 for chunks
// 1 and 2 of the 40-byte file, dropping to 0 once chunk 2 is in.
TEST_F(FileReceiverTest, AFailingChunkFindsNoResourceOnceThenTransfersRunAgain) {
    const Bytes data = Pattern(8);
    receiver_->FailChunk(3);
    EXPECT_EQ(receiver_->ResourcesWanted(), 1u);  // the header
    Start("A.BIN", 40);
    EXPECT_EQ(receiver_->ResourcesWanted(), 2u);  // chunks 1 and 2, though 3 may be ahead
    EXPECT_EQ(Take(testing::DataRecord(1, 0, data)), std::nullopt);
    EXPECT_EQ(receiver_->ResourcesWanted(), 1u);  // chunk 2 only
    EXPECT_EQ(Take(testing::DataRecord(2, 8, data)), std::nullopt);
    EXPECT_EQ(receiver_->ResourcesWanted(), 0u);
    EXPECT_NE(Log().find("file 5 leaves no receive resource for chunk 3\n"), std::string::npos);

    // The rule was used up by the first transfer, so the count is 3 before and after the only
    // chunk.
    Start("A.BIN", 8);  // the driver starts over: the rule has done its work
    EXPECT_EQ(receiver_->ResourcesWanted(), 3u);
    EXPECT_EQ(Take(testing::DataRecord(1, 0, data)), std::nullopt);
    EXPECT_EQ(receiver_->ResourcesWanted(), 3u);  // for the close

    // The 8-byte file has only chunk 1, so after it the count goes back to 3 as with no rule.
    receiver_->FailChunk(2);  // past the last chunk: the close still gets through
    Start("A.BIN", 8);
    EXPECT_EQ(receiver_->ResourcesWanted(), 1u);
    EXPECT_EQ(Take(testing::DataRecord(1, 0, data)), std::nullopt);
    EXPECT_EQ(receiver_->ResourcesWanted(), 3u);
}

}  // namespace
}  // namespace plcsim
