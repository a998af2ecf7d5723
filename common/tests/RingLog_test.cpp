// The ring log: where a run continues, where the text goes, and the wrap at the configured size
// limit.
#include "kr/RingLog.h"

#include <fcntl.h>
#include <unistd.h>

#include "MemStream.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

// A new file gets the begin marker followed by the end marker; each text is written where the end
// marker was, and the marker moves behind it.
const std::string kBof = "===BOF===\r\n";
const std::string kEof = "===EOF===\r\n";
// 20000 × 1024 = 20,480,000 bytes.
constexpr uint64_t kLimit = 20000 * 1024;  // the default MaxFilesize

class RingLogTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = dir_ / "Monitor.log";
    }
    // pwrite at an offset without truncating, so writing past the end leaves a hole of zero bytes
    // before the text.
    void WriteFileAt(uint64_t offset, const std::string& text) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    std::filesystem::path path_;
    MemStream console_;
};

TEST_F(RingLogTest, NewFileGetsBothMarkersAndEveryTextGoesToTheConsoleToo) {
    RingLog log(console_.get(), kLimit);
    log.OpenLog(path_);
    EXPECT_EQ(ReadWholeFile(path_), kBof + kEof);
    log.WriteLog("first\r\n");
    log.WriteLog("second\r\n");
    EXPECT_EQ(ReadWholeFile(path_), kBof + "first\r\nsecond\r\n" + kEof);
    EXPECT_EQ(console_.Text(), "first\r\nsecond\r\n");
}

TEST_F(RingLogTest, RestartContinuesAtTheFirstEndMarkerAndLeavesTheRest) {
    const std::string oldText = "2026 old\r\n" + kEof + "stale from the pass before\r\n" + kEof;
    WriteFileAt(0, oldText);
    {
        RingLog log(console_.get(), kLimit);
        log.OpenLog(path_);
        log.WriteLog("new\r\n");
    }
    std::string expected = oldText;
    // The run continues at offset 10, the first end marker: begin marker, text and end marker (11
    // + 5 + 11 = 27 bytes) are written there, and the stale text after them stays.
    expected.replace(10, kBof.size() + 5 + kEof.size(), kBof + "new\r\n" + kEof);
    EXPECT_EQ(ReadWholeFile(path_), expected);
}

TEST_F(RingLogTest, FindsAMarkerThatStraddlesTwoSearchChunksBehindZeroBytes) {
    // 65,532: the 11-byte marker covers 65,532 to 65,542 and so crosses 65,536.
    const uint64_t markerAt = 64 * 1024 - 4;
    std::string before(markerAt, 'x');
    before[100] = '\0';  // a zero byte, as a sparse or damaged file has, does not end the search
    WriteFileAt(0, before + kEof);
    RingLog log(console_.get(), kLimit);
    log.OpenLog(path_);
    // After opening, Position is the end of the new end marker: 65,532 + 11 + 11 = 65,554.
    EXPECT_EQ(log.Position(), markerAt + kBof.size() + kEof.size());
}

// The file ends 10 bytes before the limit, right after the end marker.
TEST_F(RingLogTest, TextThatWouldPassTheLimitStartsAgainAtOffsetZero) {
    struct Case {
        size_t textLength;
        uint64_t expectedOffset;
    };
    // fileSize is 20,479,990 and markerAt 20,479,968; new text would start at 20,479,979, where
    // the end marker is.
    const uint64_t fileSize = kLimit - 10;
    const uint64_t markerAt = fileSize - kBof.size() - kEof.size();
    // 20 bytes plus the 11-byte marker would end at 20,480,010, past the limit, so the text goes
    // to offset 0; 10 bytes end exactly at 20,480,000, which is allowed.
    for (const Case c : {Case{20, 0}, Case{10, fileSize - kEof.size()}}) {
        std::filesystem::remove(path_);
        ASSERT_NO_FATAL_FAILURE(WriteFileAt(markerAt, kEof));  // sparse before the marker
        RingLog log(console_.get(), kLimit);
        log.OpenLog(path_);
        ASSERT_EQ(log.Position(), fileSize);
        const std::string text(c.textLength, 't');
        log.WriteLog(text);
        EXPECT_EQ(log.Position(), c.expectedOffset + text.size() + kEof.size());

        const std::string content = ReadWholeFile(path_);
        EXPECT_EQ(content.substr(c.expectedOffset, text.size() + kEof.size()), text + kEof)
            << "text of " << c.textLength;
        // The first end marker in the file follows the new text right away, so the old one was
        // overwritten or lies after it.
        EXPECT_EQ(content.find("===EOF==="), c.expectedOffset + text.size());
    }
}

TEST_F(RingLogTest, WithoutAFileOnlyTheConsoleGetsTheText) {
    RingLog log(console_.get(), kLimit);
    // The folder does not exist, so no file is opened, Position stays empty, and the console still
    // gets every text.
    log.OpenLog(dir_ / "missing" / "Monitor.log");
    log.WriteLog("still shown\r\n");
    EXPECT_FALSE(log.Position().has_value());
    EXPECT_EQ(console_.Text(), "still shown\r\n");
}

}  // namespace
