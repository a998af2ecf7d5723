// Teletyper as a real process with a pseudo-terminal as the printer, fed by evlogwrite: the due
// order, the bytes of each line, the marks, a printer that stops reading, bad settings, the
// table's creation and rebuild, and a writer appending while the printer prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EventLogFile.h"
#include "TestProcess.h"
#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"

namespace {

// Time-out for Teletyper's own exit and for the other processes the tests wait on.
constexpr uint32_t kWaitMs = 20000;
constexpr uint32_t kRunMs = 60000;  // evlogwrite with thousands of events, xbcheck

// Esc written to Teletyper's standard input ends it, which is how EndTeletyper stops it by
// default.
const std::string kEsc = "\x1b";

// Everything that reaches the printer, read by a thread of its own so that the printer never
// stops taking data.
class PrinterCapture {
public:
    // The reading thread starts in the initialiser and runs until the jthread's destructor asks it
    // to stop.
    explicit PrinterCapture(int nMasterFd)
        : thread_([this, nMasterFd](const std::stop_token& stop) { Read(stop, nMasterFd); }) {}

    std::string Text() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    size_t Lines() const {
        const std::string text = Text();
        // Every printed line ends with a CR, so counting CRs counts the lines.
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
    }

private:
    void Read(const std::stop_token& stop, int nMasterFd) {
        while (!stop.stop_requested()) {
            pollfd pfd{nMasterFd, POLLIN, 0};
            // The 50 ms poll lets the loop notice a stop request even when no data arrives; a read
            // that fails or returns nothing is skipped.
            if (poll(&pfd, 1, 50) <= 0 || (pfd.revents & POLLIN) == 0) continue;
            char achBuffer[4096];
            const ssize_t nRead = read(nMasterFd, achBuffer, sizeof achBuffer);
            if (nRead <= 0) continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            text_.append(achBuffer, static_cast<size_t>(nRead));
        }
    }

    mutable std::mutex mutex_;
    std::string text_;
    std::jthread thread_;  // last: stops before the text goes
};

// The start-up lines for COM2 at 19200 baud with a time-out base of 500 ms and no parity.
std::string StartupLines(int nTimeOut = 500) {
    return "\nTESSERA Eventlog Printer to Serial Port\n\nConnection:\nComPort=2\nSpeed=19200\n"
           "DataBits=8\nStopBits=1\nTimeOut=" +
           std::to_string(nTimeOut) + "\nParity=None\n\nPress [ESC] to exit\n\n";
}

// DataBits and StopBits are left out, and StartupLines expects Teletyper to show 8 and 1 for them.
std::string Settings(int nTimeOut = 500) {
    return "[Teletyper]\nComPort=2\nSpeed=19200\nTimeOut=" + std::to_string(nTimeOut) +
           "\nParity=None\n";
}

// The fields of the event log in file order.
const std::vector<StoredField> kEventLogFields = {
    {"TYPE", 'N', 11, 0},      {"ALTYPE", 'N', 11, 0},    {"OBJNUM", 'N', 11, 0},
    {"OLDSTATE", 'N', 11, 0},  {"NEWSTATE", 'N', 11, 0},  {"OLDSTSTXT", 'C', 32, 0},
    {"NEWSTSTXT", 'C', 32, 0}, {"OLDLEVEL", 'N', 11, 0},  {"NEWLEVEL", 'N', 11, 0},
    {"ALOLD", 'N', 11, 0},     {"ALNEW", 'N', 11, 0},     {"UTC", 'N', 11, 0},
    {"LT", 'N', 11, 0},        {"TIMESTAMP", 'N', 11, 0}, {"TIMELEVEL", 'N', 11, 0},
    {"VALOLD", 'N', 19, 6},    {"VALNEW", 'N', 19, 6},    {"USERID", 'N', 11, 0},
    {"USERNAME", 'C', 32, 0},  {"PRINTED", 'C', 1, 0},    {"DOPRINT", 'C', 1, 0},
    {"POINTID", 'C', 22, 0},
};

// PRINTED and DOPRINT of each live record by POINTID.
std::map<std::string, std::string> Marks(const StoredTable& table) {
    // Deleted records are skipped. When a POINTID appears twice, the later record's marks win.
    std::map<std::string, std::string> marks;
    for (const StoredRecord& record : table.records) {
        if (record.bDeleted) continue;
        marks[record.fields.at("POINTID")] =
            record.fields.at("PRINTED") + record.fields.at("DOPRINT");
    }
    return marks;
}

class TeletyperProgram : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own directory. It serves as Teletyper's data and runtime directory,
        // and KRCOMPORT2 points port 2 at the pseudo-terminal's slave.
        char pattern[] = "/tmp/teletyper_program_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(printer_.IsOpen());
        ::setenv("TESSERA_DIR", dir_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("KRCOMPORT2", printer_.SlavePath().c_str(), 1);
        ::unsetenv("NEXA_DEBUG_FILE");
    }
    void TearDown() override {
        // Teletyper's process object goes first, then the directory it used.
        teletyper_.reset();
        std::filesystem::remove_all(dir_);
    }

    void StartTeletyper(const std::string& settings) {
        // The settings file is written into the test directory before the start, so Teletyper
        // reads these settings.
        std::ofstream(dir_ / "Tessera2000.ini") << settings;
        teletyper_ = std::make_unique<TestProcess>(TELETYPER_EXE, std::vector<std::string>{},
                                                   dir_ / "tt.out", dir_ / "tt.err", true);
        ASSERT_TRUE(teletyper_->Started());
    }
    // Presses Esc (or sends the signal) and gives the exit code.
    std::optional<int> EndTeletyper(int nSignal = 0) {
        if (nSignal == 0) {
            // Esc arrives as a key press on standard input; any signal number other than 0 goes
            // through Signal instead.
            teletyper_->WriteInput(kEsc);
        } else {
            teletyper_->Signal(nSignal);
        }
        return teletyper_->Finish(kWaitMs);
    }
    std::string Console() const { return ReadWholeFile(dir_ / "tt.out"); }

    // Appends the events (one argument each) or, with a file name, the events of that file.
    void WriteEvents(const std::vector<std::string>& events, const std::string& name = "w") {
        std::vector<std::string> args = {"--dir", dir_.string()};
        args.insert(args.end(), events.begin(), events.end());
        // evlogwrite must end with 0; otherwise its error output is shown with the failure.
        ASSERT_EQ(
            RunToEnd(EVLOGWRITE_EXE, args, dir_ / (name + ".out"), dir_ / (name + ".err"), kRunMs),
            0)
            << ReadWholeFile(dir_ / (name + ".err"));
    }

    int CheckIndex() const {
        // The tests expect 0 from xbcheck for _EVENTLOG, and they show its output file when it
        // differs.
        return RunToEnd(XBCHECK_EXE, {(dir_ / "_EVENTLOG").string()}, dir_ / "xbcheck.out",
                        dir_ / "xbcheck.err", kRunMs);
    }

    std::filesystem::path dir_;
    plat::PseudoTerminal printer_;
    std::unique_ptr<TestProcess> teletyper_;
};

TEST_F(TeletyperProgram, PrintsDueEventsInOrderAndMarksThem) {
    // By the expected lines, due events come out ordered by TIMELEVEL, then UTC, then TIMESTAMP.
    // LOGIN (level 1, UTC ...050) comes first, then TANK1 and PUMP (level 1, UTC ...100, TIMESTAMP
    // 2 before 5), then LEVEL2 (level 2), then ALARM (level 3). BACK and DONE are not printed.
    WriteEvents({
        "POINTID=LEVEL2;TYPE=7;TIMELEVEL=2;UTC=1700000000;VALNEW=3.25;VALOLD=-1",
        "POINTID=PUMP;TYPE=1;TIMELEVEL=1;UTC=1700000100;TIMESTAMP=5;NEWSTATE=1;NEWSTSTXT=on;"
        "OLDSTSTXT=off",
        "POINTID=TANK1;TYPE=3;TIMELEVEL=1;UTC=1700000100;TIMESTAMP=2;NEWSTATE=2;VALNEW=12.5;"
        "VALOLD=9",
        "POINTID=BACK;TYPE=1;TIMELEVEL=0;OLDSTATE=130;NEWSTATE=5",  // back to normal: never due
        "POINTID=LOGIN;TYPE=10;TIMELEVEL=1;UTC=1700000050;NEWSTATE=1;USERID=7;USERNAME=operator",
        "POINTID=ALARM;TYPE=1;TIMELEVEL=3;UTC=1700000200;OLDSTATE=5;NEWSTATE=130;"
        "NEWSTSTXT=high;OLDSTSTXT=normal;DOPRINT=F",
        "POINTID=DONE;TYPE=1;TIMELEVEL=0;PRINTED=T",
    });
    PrinterCapture capture(printer_.MasterFd());
    StartTeletyper(Settings());
    // Five lines are due, and waiting for all of them before the Esc makes the captured text
    // complete.
    ASSERT_TRUE(WaitUntil([&] { return capture.Lines() >= 5; })) << capture.Text();

    EXPECT_EQ(EndTeletyper(), 0);
    const std::string lines[] = {
        "2023-11-14 22:14:10 LOGIN User=operator\r",
        "2023-11-14 22:15:00 LIMIT2 TANK1 New=12.500000 Old=9.000000\r",
        "2023-11-14 22:15:00 STS PUMP New=1(on) Old=0(off)\r",
        "2023-11-14 22:13:20 VAL LEVEL2 New=3.250000 Old=-1.000000\r",
        "2023-11-14 22:16:40 STS ALARM New=130(high) Old=5(normal)\r",
    };
    std::string printed;
    std::string console = StartupLines();
    for (const std::string& line : lines) {
        printed += line;
        console += line + "\n";
    }
    EXPECT_EQ(capture.Text(), printed);
    // The console shows the start-up lines, each printed line with a newline after its CR, and
    // then the abort message.
    EXPECT_EQ(Console(), console + "\nAborting because user pressed [ESC]\n\n");

    const std::map<std::string, std::string> marks = {
        {"LEVEL2", "TF"}, {"PUMP", "TF"},  {"TANK1", "TF"}, {"BACK", "FT"},
        {"LOGIN", "TF"},  {"ALARM", "TF"}, {"DONE", "TT"},
    };
    // A printed event ends with PRINTED=T and DOPRINT=F, whatever DOPRINT was before (ALARM had
    // F). Events that were not printed keep their marks: BACK has the defaults F and T, and DONE
    // keeps T and T.
    EXPECT_EQ(Marks(ReadEventLogFile(dir_)), marks);
}

TEST_F(TeletyperProgram, PrinterThatStopsReadingCostsEachLineItsTimeOut) {
    // Fill the terminal's buffers once Teletyper has set its port up, which gives some room
    // again; the terminal also moves bytes on between its buffers a little later, so fill until a
    // pause frees no more room.
    StartTeletyper(Settings(100));
    // The appearing index file is taken as the sign that Teletyper's start-up is done.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir_ / "_EVENTLOG.cdx"); }));
    // Non-blocking writes to the slave fill the buffers toward the unread master instead of
    // hanging the test.
    ASSERT_EQ(::fcntl(printer_.SlaveFd(), F_SETFL, O_NONBLOCK), 0);
    const std::string filler(1024, 'x');
    size_t stFilled = 0;
    // A round that writes nothing after the 100 ms pause ends the loop. stFilled counts every
    // filler byte so the drain can be checked later.
    for (size_t stRound = 1; stRound > 0; plat::SleepMs(100)) {
        stRound = 0;
        for (ssize_t n = 0; (n = ::write(printer_.SlaveFd(), filler.data(), filler.size())) > 0;) {
            stRound += static_cast<size_t>(n);
        }
        stFilled += stRound;
    }
    WriteEvents({"POINTID=FIRST;TYPE=7;UTC=1700000000", "POINTID=SECOND;TYPE=7;UTC=1700000001",
                 "POINTID=THIRD;TYPE=7;UTC=1700000002"});
    // Counts the "Error sending" reports on the console, one for each line whose send failed.
    const auto errors = [&] {
        const std::string text = Console();
        size_t c = 0;
        for (size_t pos = 0; (pos = text.find("Error sending", pos)) != std::string::npos; ++pos) {
            ++c;
        }
        return c;
    };
    // With TimeOut=100, each of the three lines fails on its own and is reported once.
    ASSERT_TRUE(WaitUntil([&] { return errors() == 3; })) << Console();

    // The printer reads again: the next event is printed.
    EXPECT_EQ(printer_.ReadUntilQuiet(200), std::string(stFilled, 'x'));
    WriteEvents({"POINTID=FOURTH;TYPE=7;UTC=1700000003"});
    std::string received;
    // The output is collected across several reads, because the line may arrive in pieces.
    ASSERT_TRUE(WaitUntil([&] {
        received += printer_.ReadUntilQuiet(50);
        return received.find('\r') != std::string::npos;
    }));
    // These events set no values, so both print as 0.000000.
    const std::string fourth = "2023-11-14 22:13:23 VAL FOURTH New=0.000000 Old=0.000000\r";
    EXPECT_EQ(received, fourth);

    // SIGTERM also ends Teletyper with exit code 0, and the console names the signal.
    EXPECT_EQ(EndTeletyper(SIGTERM), 0);
    EXPECT_EQ(Console(),
              StartupLines(100) +
                  "Error sending 2023-11-14 22:13:20 VAL FIRST New=0.000000 Old=0.000000\r\n"
                  "Error sending 2023-11-14 22:13:21 VAL SECOND New=0.000000 Old=0.000000\r\n"
                  "Error sending 2023-11-14 22:13:22 VAL THIRD New=0.000000 Old=0.000000\r\n" +
                  fourth + "\n\nAborting because of SIGTERM\n\n");
    const std::map<std::string, std::string> marks = {
        {"FIRST", "TF"}, {"SECOND", "TF"}, {"THIRD", "TF"}, {"FOURTH", "TF"}};
    EXPECT_EQ(Marks(ReadEventLogFile(dir_)), marks);
}

TEST_F(TeletyperProgram, BadSettingsEndWithTheirMessage) {
    struct BadCase {
        const char* pszSettings;
        bool bPortHeld;
        const char* pszComPortLine;
        const char* pszMessage;
    };
    // Parameters that ComSetParams refuses (lower-case or empty parity, port 0 or 9, 3 stop bits)
    // give the first message. A held port, a rate the device refuses, or a missing device give the
    // second. The console shows ComPort=2 even for ComPort=0 and 9.
    const BadCase cases[] = {
        {"ComPort=2\nParity=e\n", false, "ComPort=2\n", "Cannot set connection parameters\n"},
        {"ComPort=0\nStopBits=3\n", false, "ComPort=2\n", "Cannot set connection parameters\n"},
        {"ComPort=9\nParity=\n", false, "ComPort=2\n", "Cannot set connection parameters\n"},
        {"ComPort=2\n", true, "ComPort=2\n", "Cannot open com port\n"},
        {"ComPort=2\nSpeed=12345\n", false, "ComPort=2\n", "Cannot open com port\n"},
        {"ComPort=3\n", false, "ComPort=3\n", "Cannot open com port\n"},  // no such device
    };
    ::setenv("KRCOMPORT3", (dir_ / "no-such-tty").c_str(), 1);
    for (const BadCase& c : cases) {
        // A fresh object is made each round, so a held slave is released when the round ends and
        // the next round finds the port free.
        plat::SerialPort otherProgram;
        if (c.bPortHeld) {
            ASSERT_TRUE(otherProgram.Open(printer_.SlavePath(), {}));
        }
        StartTeletyper(std::string("[Teletyper]\n") + c.pszSettings);
        // Teletyper still exits with 0 after bad settings.
        EXPECT_EQ(teletyper_->Finish(kWaitMs), 0) << c.pszSettings;
        const std::string console = Console();
        EXPECT_NE(console.find(c.pszComPortLine), std::string::npos) << c.pszSettings;
        EXPECT_TRUE(console.ends_with(c.pszMessage)) << c.pszSettings << console;
        // No table is created when the port cannot be set up.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "_EVENTLOG.dbf")) << c.pszSettings;
    }
    ::unsetenv("KRCOMPORT3");
}

// A pseudo-terminal keeps no parity; from its second use on it also says so with an error,
// which must not stop a printer behind a network bridge.
TEST_F(TeletyperProgram, ParityOnAPseudoTerminalStartsEveryTimeWithANote) {
    // Every round, including the repeated E, must end normally and leave the same one-line note on
    // standard error.
    for (const char* pszParity : {"E", "O", "E"}) {
        StartTeletyper("[Teletyper]\nComPort=2\nSpeed=19200\nParity=" + std::string(pszParity) +
                       "\n");
        // The appearing .dbf shows that Teletyper got past opening its port despite the parity
        // note.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir_ / "_EVENTLOG.dbf"); }))
            << pszParity << Console();
        EXPECT_EQ(EndTeletyper(), 0) << pszParity;
        EXPECT_TRUE(Console().ends_with("\nAborting because user pressed [ESC]\n\n"))
            << pszParity << Console();
        EXPECT_EQ(ReadWholeFile(dir_ / "tt.err"),
                  "Teletyper: " + printer_.SlavePath() +
                      " is a pseudo-terminal, which has no parity or data bits of its own; "
                      "Parity=" +
                      pszParity + " and DataBits=8 are not applied\n");
    }
    // Without parity there is nothing to say.
    StartTeletyper(Settings());
    // Waiting for the last start-up line means any note would have been written by then.
    ASSERT_TRUE(WaitUntil([&] { return Console().ends_with("Press [ESC] to exit\n\n"); }));
    EXPECT_EQ(EndTeletyper(), 0);
    EXPECT_EQ(ReadWholeFile(dir_ / "tt.err"), "");
}

TEST_F(TeletyperProgram, MissingTableIsCreated) {
    StartTeletyper(Settings());
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir_ / "_EVENTLOG.cdx"); }));
    EXPECT_EQ(EndTeletyper(), 0);
    const StoredTable table = ReadEventLogFile(dir_);
    ASSERT_TRUE(table.bOpened);
    // The created table has exactly the 22 fields of kEventLogFields, in that order.
    EXPECT_EQ(table.fields, kEventLogFields);
    EXPECT_TRUE(table.records.empty());
    EXPECT_EQ(CheckIndex(), 0) << ReadWholeFile(dir_ / "xbcheck.out");
}

TEST_F(TeletyperProgram, TableWithOtherFieldsIsRebuilt) {
    // The old layout has COMMENT, which is no event-log field, a shorter POINTID and TYPE, and
    // none of the other event-log fields.
    const std::vector<StoredField> oldFields = {
        {"POINTID", 'C', 10, 0}, {"COMMENT", 'C', 20, 0},  {"TYPE", 'N', 5, 0},
        {"UTC", 'N', 11, 0},     {"NEWSTATE", 'N', 11, 0}, {"PRINTED", 'C', 1, 0},
    };
    const std::vector<StoredRecord> oldRecords = {
        {false,
         {{"POINTID", "PUMP"},
          {"TYPE", "1"},
          {"UTC", "1700000060"},
          {"NEWSTATE", "1"},
          {"PRINTED", "F"},
          {"COMMENT", "dropped"}}},
        {true, {{"POINTID", "GONE"}, {"TYPE", "7"}, {"PRINTED", "F"}}},
        {false, {{"POINTID", "TANK1"}, {"TYPE", "7"}, {"UTC", "1700000000"}, {"PRINTED", "F"}}},
    };
    ASSERT_TRUE(WriteEventLogFile(dir_, oldFields, oldRecords));
    PrinterCapture capture(printer_.MasterFd());
    StartTeletyper(Settings());
    // Two live records are due; the deleted GONE record is not printed.
    ASSERT_TRUE(WaitUntil([&] { return capture.Lines() >= 2; })) << capture.Text();
    EXPECT_EQ(EndTeletyper(), 0);

    // TANK1 (UTC 1700000000) is printed before PUMP (UTC 1700000060). Neither record had status
    // texts, so PUMP's parentheses are empty.
    EXPECT_EQ(capture.Text(),
              "2023-11-14 22:13:20 VAL TANK1 New=0.000000 Old=0.000000\r"
              "2023-11-14 22:14:20 STS PUMP New=1() Old=0()\r");
    const StoredTable table = ReadEventLogFile(dir_);
    EXPECT_EQ(table.fields, kEventLogFields);
    ASSERT_EQ(table.records.size(), 2u);  // the deleted record is gone
    // The first rebuilt record is still PUMP, and its UTC has been carried over.
    EXPECT_EQ(table.records[0].fields.at("UTC"), "1700000060");
    const std::map<std::string, std::string> marks = {{"PUMP", "TF"}, {"TANK1", "TF"}};
    EXPECT_EQ(Marks(table), marks);
    EXPECT_EQ(CheckIndex(), 0) << ReadWholeFile(dir_ / "xbcheck.out");
}

// Another program holds the event's record lock from before Teletyper reads the event until the
// line is at the printer, and changes another field only then: Teletyper's mark waits for that
// lock between its read and its write, so the change falls exactly into that gap. The mark must
// not write back the field as Teletyper read it.
TEST_F(TeletyperProgram, MarkKeepsAFieldAnotherProgramChangedAfterTheRead) {
    WriteEvents({"POINTID=PUMP;TYPE=1;UTC=1700000000;NEWSTATE=1;USERNAME=before"});
    // The helper writes "locked" to its output once it holds PUMP's record. The newline written to
    // it later lets it change USERNAME and finish.
    TestProcess other(CHANGE_EVENT_EXE, {dir_.string(), "PUMP", "USERNAME", "after"},
                      dir_ / "other.out", dir_ / "other.err", true);
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(dir_ / "other.out") == "locked\n"; }))
        << ReadWholeFile(dir_ / "other.err");
    PrinterCapture capture(printer_.MasterFd());
    StartTeletyper(Settings());
    ASSERT_TRUE(WaitUntil([&] { return capture.Lines() >= 1; })) << Console();
    EXPECT_EQ(Marks(ReadEventLogFile(dir_)).at("PUMP"), "FT");  // not marked while locked

    other.WriteInput("\n");
    EXPECT_EQ(other.Finish(kWaitMs), 0) << ReadWholeFile(dir_ / "other.err");
    // Teletyper's mark follows once the other program has let go of the record.
    ASSERT_TRUE(WaitUntil([&] { return Marks(ReadEventLogFile(dir_)).at("PUMP") == "TF"; }))
        << Console();
    EXPECT_EQ(EndTeletyper(), 0);

    EXPECT_EQ(capture.Text(), "2023-11-14 22:13:20 STS PUMP New=1() Old=0()\r");
    const StoredTable table = ReadEventLogFile(dir_);
    ASSERT_EQ(table.records.size(), 1u);
    // USERNAME keeps the other program's value, while NEWSTATE keeps the value first written.
    EXPECT_EQ(table.records[0].fields.at("USERNAME"), "after");
    EXPECT_EQ(table.records[0].fields.at("NEWSTATE"), "1");
    EXPECT_EQ(CheckIndex(), 0) << ReadWholeFile(dir_ / "xbcheck.out");
}

// Every fourth event is due; the others return to normal (never due) or were printed already.
std::string EventsFile(int nFirst, int nCount) {
    std::ostringstream file;
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        // OBJNUM and POINTID carry i, so records can be matched to events. UTC spreads over 5000
        // s, so the due order mixes both writers; for i=1, UTC is 1700000000 + 7919 % 5000 =
        // 1700002919.
        file << "OBJNUM=" << i << ";POINTID=E" << i << ";TYPE=7;TIMELEVEL=" << i % 3
             << ";UTC=" << 1700000000 + (i * 7919) % 5000 << ";TIMESTAMP=" << i % 10;
        // i % 4 picks the marks: for i=4 no marks are given, for i=8 DOPRINT=F is given, and both
        // are still due.
        switch (i % 4) {
            case 0:
                file << (i % 8 == 0 ? ";DOPRINT=F" : "");
                break;
            case 1:
                file << ";OLDSTATE=130;NEWSTATE=5";
                break;
            case 2:
                file << ";PRINTED=T";
                break;
            default:
                file << ";OLDSTATE=200;NEWSTATE=0";
                break;
        }
        file << "\n";
    }
    return file.str();
}

TEST_F(TeletyperProgram, WritersAppendingWhileThePrinterPrintsLoseNothing) {
    constexpr int kPerWriter = 2000;
    // E0 is due, so its printed line below shows Teletyper running before the writers start.
    WriteEvents({"POINTID=E0;OBJNUM=0;TYPE=7;UTC=1700000000"});
    std::ofstream(dir_ / "first.txt") << EventsFile(1, kPerWriter);
    std::ofstream(dir_ / "second.txt") << EventsFile(1 + kPerWriter, kPerWriter);
    PrinterCapture capture(printer_.MasterFd());
    StartTeletyper(Settings());
    ASSERT_TRUE(WaitUntil([&] { return capture.Lines() >= 1; }));

    {
        // The two writers append at the same time while Teletyper prints; each takes its events
        // from its own file.
        TestProcess first(
            EVLOGWRITE_EXE,
            {"--dir", dir_.string(), "--pace", "5", "--file", (dir_ / "first.txt").string()},
            dir_ / "first.out", dir_ / "first.err");
        TestProcess second(
            EVLOGWRITE_EXE,
            {"--dir", dir_.string(), "--pace", "5", "--file", (dir_ / "second.txt").string()},
            dir_ / "second.out", dir_ / "second.err");
        EXPECT_EQ(first.Finish(120000), 0) << ReadWholeFile(dir_ / "first.err");
        EXPECT_EQ(second.Finish(120000), 0) << ReadWholeFile(dir_ / "second.err");
    }
    // E0 plus a quarter of the 4000 written events gives 1 + 1000 = 1001 due lines.
    constexpr size_t kDue = 1 + 2 * kPerWriter / 4;
    // All due lines get up to 300 s to reach the printer.
    ASSERT_TRUE(WaitUntil([&] { return capture.Lines() >= kDue; }, 300000)) << capture.Lines();
    EXPECT_EQ(EndTeletyper(), 0);

    std::map<std::string, int> printed;
    std::istringstream lines(capture.Text());
    // Splitting at CR gives one line each time; the fourth word is the POINTID, such as E4 in
    // "2023-11-14 22:13:20 VAL E4 New=...".
    for (std::string line; std::getline(lines, line, '\r');) {
        std::istringstream words(line);
        std::string date, time, type, pointId;
        words >> date >> time >> type >> pointId;
        ++printed[pointId];
    }
    const StoredTable table = ReadEventLogFile(dir_);
    ASSERT_EQ(table.records.size(), 1u + 2 * kPerWriter);
    std::map<std::string, int> due;
    // seen counts each OBJNUM from 0 to 4000, so a lost or doubled record shows up as a count
    // other than 1.
    std::vector<int> seen(1 + 2 * kPerWriter, 0);
    for (const StoredRecord& record : table.records) {
        const int nObjNum = std::stoi(record.fields.at("OBJNUM"));
        ++seen.at(static_cast<size_t>(nObjNum));
        const std::string marks = record.fields.at("PRINTED") + record.fields.at("DOPRINT");
        // OBJNUM % 4 picks the expected marks: 0 was printed now (TF), 2 was printed before (TT),
        // and 1 and 3 stay untouched (FT).
        if (nObjNum % 4 == 0) {
            due[record.fields.at("POINTID")] = 1;
            EXPECT_EQ(marks, "TF") << nObjNum;
        } else {
            EXPECT_EQ(marks, nObjNum % 4 == 2 ? "TT" : "FT") << nObjNum;
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1 + 2 * kPerWriter);
    EXPECT_EQ(printed, due);  // every due event exactly once, nothing else
    EXPECT_EQ(CheckIndex(), 0) << ReadWholeFile(dir_ / "xbcheck.out");
}

}  // namespace
