// Tables through the C API: fields of every type, positions, changes, deletion, memos, files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "byte_order.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Fields in "NAME TYPE LEN [DEC]" text; dates, logicals and memos take no length and get 8, 1 and
// 10 bytes, so a record is 1 + 10 + 10 + 5 + 8 + 8 + 1 + 10 = 53 bytes.
const std::vector<std::string> kPeople = {"NAME C 10", "AMOUNT N 10 2", "QTY N 5", "RATE F 8 3",
                                          "WHEN D",    "OK L",          "NOTE M"};

class TableApiTest : public XbaseTest {
protected:
    // Appends a record: name, amount, qty, date text, logical text, memo.
    void add(DATA4* t, const char* name, double amount, long qty, const char* when, const char* ok,
             const std::string& note) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), name);
        f4assignDouble(d4field(t, "AMOUNT"), amount);
        f4assignLong(d4field(t, "QTY"), qty);
        // RATE is derived from the amount: 12.5 / 4 = 3.125, stored with 3 decimals as "   3.125".
        f4assignDouble(d4field(t, "RATE"), amount / 4);
        f4assign(d4field(t, "WHEN"), when);
        f4assign(d4field(t, "OK"), ok);
        // The length is passed explicitly so memos holding zero bytes keep their full size.
        f4memoAssignN(d4field(t, "NOTE"), note.data(), static_cast<unsigned>(note.size()));
    }
};

TEST_F(TableApiTest, WritesEveryFieldTypeAndReadsItBack) {
    DATA4* t = create("people", kPeople);
    ASSERT_NE(t, nullptr);
    add(t, "alpha", 12.5, 3, "20240131", "T", "first memo");
    // -12345 / 10 is integer division, giving -1234, which fills QTY's 5 characters with the sign;
    // eight spaces make a blank date.
    add(t, "beta", -7.25, -12345 / 10, "        ", "F", std::string("a\r\nb\tc\0d", 8));
    ASSERT_EQ(d4close(t), 0);

    t = d4open(&cb_, path("people").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d4numFields(t), 7);
    EXPECT_EQ(d4recCountDo2(t), 2);
    // The leading 1 is the deletion flag byte before the fields.
    EXPECT_EQ(d4recWidthLow(t), 1u + 10 + 10 + 5 + 8 + 8 + 1 + 10);
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NAME"), "alpha     ");
    EXPECT_EQ(fieldText(t, "AMOUNT"), "     12.50");
    EXPECT_DOUBLE_EQ(f4double(d4field(t, "AMOUNT")), 12.5);
    EXPECT_EQ(f4long(d4field(t, "QTY")), 3);
    EXPECT_EQ(fieldText(t, "RATE"), "   3.125");
    EXPECT_EQ(fieldText(t, "WHEN"), "20240131");
    EXPECT_EQ(fieldText(t, "OK"), "T");
    EXPECT_STREQ(f4memoStr(d4field(t, "NOTE")), "first memo");
    // Byte 0 of the record buffer is the deletion flag, a space for a live record.
    EXPECT_EQ(d4recordLow(t)[0], ' ');
    ASSERT_EQ(d4skip(t, 1), 0);
    EXPECT_EQ(fieldText(t, "QTY"), "-1234");
    EXPECT_EQ(fieldText(t, "WHEN"), "        ");
    EXPECT_EQ(fieldText(t, "NOTE"), std::string("a\r\nb\tc\0d", 8));

    // Lookup ignores case: "amount" finds AMOUNT.
    FIELD4* amount = d4field(t, "amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_STREQ(f4name(amount), "AMOUNT");
    EXPECT_EQ(f4type(amount), 'N');
    EXPECT_EQ(f4len(amount), 10u);
    EXPECT_EQ(f4decimals(amount), 2);
    EXPECT_EQ(d4fieldNumber(t, "NOTE"), 7);
    EXPECT_LT(d4fieldNumber(t, "MISSING"), 0);
    EXPECT_EQ(d4fieldJ(t, 1), d4field(t, "NAME"));
    char buf[6];
    // f4ncpy copies at most size - 1 = 5 bytes and terminates, so "beta" comes back with one
    // padding space and the count 5.
    EXPECT_EQ(f4ncpy(d4field(t, "NAME"), buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "beta ");
    EXPECT_TRUE(takeErrors().empty());

    std::string dbf = readFile(path("people.dbf"));
    // Byte 0 is the version byte, the same 0xF5 the dbfread oracle reports for our tables.
    EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0xF5);
    // Bytes 8 and 9 hold the header length, low byte first: 32 for the header, 32 per field
    // descriptor and 1 terminator byte, 257 here.
    EXPECT_EQ(static_cast<unsigned char>(dbf[8]) + 256 * static_cast<unsigned char>(dbf[9]),
              32 + 32 * 7 + 1);
    EXPECT_EQ(dbf.back(), '\x1A');
    // 257 header bytes, two records of 53 and one end-of-file byte give 364.
    EXPECT_EQ(dbf.size(), 32 + 32 * 7 + 1 + 2 * 53 + 1u);
    EXPECT_TRUE(std::filesystem::exists(path("people.fpt")));
}

// Each trigger gets its own table named after it; the change held in the record buffer must reach
// the file through that call alone, checked through a second handle.
TEST_F(TableApiTest, ChangedRecordIsWrittenOnMoveFlushUnlockAndClose) {
    const std::vector<std::pair<const char*, int (*)(DATA4*)>> triggers = {
        {"skip", [](DATA4* t) { return d4skip(t, 1); }},
        {"go", [](DATA4* t) { return d4goLow2(t, 2, 1, 0); }},
        {"top", [](DATA4* t) { return d4top(t); }},
        {"flush", d4flush},
        {"unlock", d4unlock},
        {"close", d4close},
    };
    for (const auto& [what, trigger] : triggers) {
        DATA4* t = create(what, {"NAME C 8"});
        ASSERT_EQ(d4appendBlank(t), 0);
        ASSERT_EQ(d4appendBlank(t), 0);
        // Unlock writes the appended records before record 1 is changed, so only the trigger can
        // write the new name.
        ASSERT_EQ(d4unlock(t), 0);
        ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
        f4assign(d4field(t, "NAME"), what);
        // -1 reads the change mark without altering it, unlike 0, which clears it.
        EXPECT_EQ(d4changed(t, -1), 1) << what;
        EXPECT_EQ(trigger(t), 0) << what;

        DATA4* other = d4open(&cb_, path(what).c_str());
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(d4top(other), 0);
        // The name is padded to the field width of 8: "skip" becomes "skip    ".
        EXPECT_EQ(fieldText(other, "NAME"), (std::string(what) + "      ").substr(0, 8)) << what;
        d4close(other);
        // A closed handle must not be closed again.
        if (std::string(what) != "close") d4close(t);
    }
}

TEST_F(TableApiTest, ClearedChangeMarkDiscardsTheChange) {
    DATA4* t = create("t", {"NAME C 4"});
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "abcd");
    // Returns the previous mark, 1, and clears it, so the next query gives 0 and moving away
    // writes nothing: the record stays blank.
    EXPECT_EQ(d4changed(t, 0), 1);
    EXPECT_EQ(d4changed(t, -1), 0);
    ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
    EXPECT_EQ(fieldText(t, "NAME"), "    ");
}

TEST_F(TableApiTest, MovesInRecordOrder) {
    DATA4* t = create("t", {"N N 3"});
    // On an empty table top and bottom both return kEof and set the end-of-file state.
    EXPECT_EQ(d4top(t), kEof);
    EXPECT_NE(d4eof(t), 0);
    EXPECT_EQ(d4bottom(t), kEof);
    for (long i = 1; i <= 3; ++i) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assignLong(d4field(t, "N"), i * 10);
    }
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(d4recNoLow(t), 1);
    EXPECT_EQ(d4eof(t), 0);
    EXPECT_EQ(d4skip(t, 2), 0);
    EXPECT_EQ(f4long(d4field(t, "N")), 30);
    // Skipping past the last record stops at record count + 1, here 4, with a blank buffer, so the
    // field reads as spaces.
    EXPECT_EQ(d4skip(t, 1), kEof);
    EXPECT_NE(d4eof(t), 0);
    EXPECT_EQ(d4recNoLow(t), 4);
    EXPECT_EQ(fieldText(t, "N"), "   ");
    EXPECT_EQ(d4skip(t, -1), 0);
    EXPECT_EQ(d4recNoLow(t), 3);
    // Skipping before the first record returns kBof and leaves the position at record 1, not 0.
    EXPECT_EQ(d4skip(t, -5), kBof);
    EXPECT_EQ(d4recNoLow(t), 1);
    EXPECT_EQ(d4bottom(t), 0);
    EXPECT_EQ(f4long(d4field(t, "N")), 30);
    EXPECT_EQ(d4goLow2(t, 2, 1, 0), 0);
    EXPECT_EQ(f4long(d4field(t, "N")), 20);
    // Record numbers outside 1..3 return kEntry; the empty error list below shows these are not
    // reported as errors.
    EXPECT_EQ(d4goLow2(t, 4, 1, 0), kEntry);
    EXPECT_EQ(d4goLow2(t, 0, 1, 0), kEntry);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(TableApiTest, DeletedAndRecalledRecordsKeepTheirPlace) {
    DATA4* t = create("t", {"NAME C 5"});
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), name);
    }
    ASSERT_EQ(d4goLow2(t, 2, 1, 0), 0);
    d4delete(t);
    EXPECT_EQ(d4deleted(t), 1);
    ASSERT_EQ(d4flush(t), 0);
    std::string bytes = readFile(path("t.dbf"));
    // Records begin after the 32-byte header, one 32-byte descriptor and the terminator, at 65;
    // each takes 1 flag byte and 5 name bytes, so 18 bytes span all three and record 2 carries
    // '*'.
    size_t first = 32 + 32 + 1;
    EXPECT_EQ(bytes.substr(first, 18), " a    *b     c    ");

    d4recall(t);
    // Recall comes first, so record 2 ends live with a blank name.
    d4blank(t);  // keeps the deletion mark, clears the fields
    ASSERT_EQ(d4goLow2(t, 2, 1, 0), 0);
    EXPECT_EQ(d4deleted(t), 0);
    EXPECT_EQ(fieldText(t, "NAME"), "     ");
    EXPECT_EQ(d4recCountDo2(t), 3);
}

TEST_F(TableApiTest, MemoKeepsItsBlocksWhenTheNewTextFits) {
    DATA4* t = create("m", {"NOTE M"});
    FIELD4* note = d4field(t, "NOTE");
    ASSERT_EQ(d4appendBlank(t), 0);
    std::string big(200, 'x');
    f4memoAssignN(note, big.data(), static_cast<unsigned>(big.size()));
    ASSERT_EQ(d4appendBlank(t), 0);
    f4memoAssignN(note, "second", 6);
    ASSERT_EQ(d4flush(t), 0);
    auto fptSize = [&] { return readFile(path("m.fpt")).size(); };
    // The 512 bytes before the first block are the file header, which the memo file always
    // carries.
    EXPECT_EQ(fptSize(), 512u + 256 + 64);  // 208 bytes take 4 blocks of 64, "second" one

    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NOTE"), big);
    // 8 bytes of text fit the four blocks already held, so the file does not grow.
    f4memoAssignN(note, "short\0er", 8);
    ASSERT_EQ(d4flush(t), 0);
    EXPECT_EQ(fptSize(), 512u + 256 + 64);
    // The memo field holds its first block number right-aligned in 10 characters: 512 / 64 = 8.
    EXPECT_EQ(std::string(f4ptr(note), 10), "         8");  // the first block after the header
    ASSERT_EQ(d4skip(t, 1), 0);
    std::string grown(100, 'g');
    f4memoAssignN(note, grown.data(), 100);
    // Moving away writes record 2's pending memo.
    ASSERT_EQ(d4top(t), 0);
    // 100 bytes of text need 2 blocks, more than record 2's single block, so they are placed at
    // the end and the file grows by exactly 128.
    EXPECT_EQ(fptSize(), 512u + 256 + 64 + 128);
    EXPECT_EQ(fieldText(t, "NOTE"), std::string("short\0er", 8));
    ASSERT_EQ(d4skip(t, 1), 0);
    EXPECT_EQ(fieldText(t, "NOTE"), grown);

    // Edits record 2's memo in place: setLen sizes the buffer, ptr writes into it and changed
    // marks the record for writing.
    Field4memo memo(*t, "NOTE");
    ASSERT_EQ(memo.setLen(3), 0);
    memo.ptr()[2] = '!';
    memo.changed();
    f4memoAssignN(d4field(t, "NOTE"), "", 0);
    ASSERT_EQ(d4top(t), 0);
    ASSERT_EQ(d4skip(t, 1), 0);
    EXPECT_EQ(f4memoLen(note), 0u);
    // An empty memo holds no block number, only ten spaces.
    EXPECT_EQ(std::string(f4ptr(note), 10), "          ");
}

TEST_F(TableApiTest, PassesReadMemosOfAnySizeInAnyBlockOrder) {
    // Around one block (56 bytes of text), the smallest read (504) and the largest read-ahead
    // window and block of held-back memos (256 KiB); the texts hold zero bytes.
    const size_t kSizes[] = {0, 1, 55, 56, 57, 503, 504, 505, 4000, 300000, 20, 70000, 9, 600};
    // Record rec takes kSizes[rec % 14], cycling the 14 sizes about ten times.
    constexpr long kRecords = 150;
    DATA4* t = nullptr;
    // Indexed by record number, so slot 0 stays unused.
    std::vector<std::string> expected(kRecords + 1);
    auto assign = [&](long rec, size_t size, long seed) {
        std::string& text = expected[rec];
        text.assign(size, '\0');
        // The char cast wraps the pattern modulo 256, so zero bytes appear wherever seed * 37 + i
        // * 11 is a multiple of 256.
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed * 37 + i * 11);
        f4memoAssignN(d4field(t, "NOTE"), text.data(), static_cast<unsigned>(size));
    };
    auto checkPass = [&](int step) {
        long seen = 0;
        // Step 1 walks forward from the top, step -1 backward from the bottom.
        for (int rc = step > 0 ? d4top(t) : d4bottom(t); rc == 0; rc = d4skip(t, step)) {
            const long rec = d4recNoLow(t);
            // Comparing inside EXPECT_TRUE prints only the record number on failure, not texts of
            // up to 300000 bytes.
            EXPECT_TRUE(fieldText(t, "NOTE") == expected[rec]) << "record " << rec;
            ++seen;
        }
        EXPECT_EQ(seen, kRecords);
    };
    // In exclusive use new memos are held back and written in blocks.
    for (int mode : {kAccessShared, kAccessExclusive}) {
        const std::string name = "mixed" + std::to_string(mode);
        cb_.accessMode = mode;
        t = create(name, {"NOTE M"});
        ASSERT_NE(t, nullptr);
        for (long rec = 1; rec <= kRecords; ++rec) {
            ASSERT_EQ(d4appendBlank(t), 0);
            assign(rec, kSizes[rec % std::size(kSizes)], rec);
        }
        checkPass(1);
        // Rewritten in a pass: grown memos move to the end of the file and shrunk ones keep
        // their blocks, so that the next passes meet the blocks out of order.
        for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) {
            const long rec = d4recNoLow(t);
            // Every fourth memo grows by 100 bytes and every fifth is halved; record 20 takes
            // both, so it ends at half of its grown size.
            if (rec % 4 == 0) assign(rec, expected[rec].size() + 100, rec + 1000);
            if (rec % 5 == 0) assign(rec, expected[rec].size() / 2, rec + 2000);
        }
        checkPass(1);
        checkPass(-1);
        ASSERT_EQ(d4close(t), 0);

        // Reopened shared, to read what close wrote, held-back memos included.
        cb_.accessMode = kAccessShared;
        t = d4open(&cb_, path(name).c_str());
        ASSERT_NE(t, nullptr);
        checkPass(1);
        d4close(t);
        const std::string fpt = readFile(path(name + ".fpt"));
        // The first 4 bytes of the memo file, big-endian, hold the next free block; times 64 it
        // must equal the file size, so nothing lies past that block.
        EXPECT_EQ(uint64_t{Be32::load(fpt, 0)} * 64, fpt.size()) << name;
    }
}

TEST_F(TableApiTest, NumbersThatDoNotFitBecomeAsterisksAndAreReported) {
    DATA4* t = create("n", {"SMALL N 6 2", "WHOLE N 3", "TEXT C 4"});
    ASSERT_EQ(d4appendBlank(t), 0);
    // 999.995 rounds to 1000.00, seven characters in a six-wide field, so the field is filled with
    // asterisks and the error is reported; asterisks read back as 0.
    EXPECT_EQ(f4assignDouble(d4field(t, "SMALL"), 999.995), kErrParameter);
    EXPECT_EQ(fieldText(t, "SMALL"), "******");
    EXPECT_DOUBLE_EQ(f4double(d4field(t, "SMALL")), 0.0);
    // -100 needs 4 characters in a 3-wide field; -99 fits.
    EXPECT_EQ(f4assignLong(d4field(t, "WHOLE"), -100), kErrParameter);
    EXPECT_EQ(f4assignLong(d4field(t, "WHOLE"), -99), 0);
    EXPECT_EQ(fieldText(t, "WHOLE"), "-99");
    f4assign(d4field(t, "SMALL"), " 1.005");
    // Assigned text is reformatted to the field's 2 decimals, right-aligned.
    EXPECT_EQ(fieldText(t, "SMALL"), "  1.01");
    Field4 text(*t, "TEXT");
    EXPECT_EQ(text.assignLong(42), 0);
    // A number assigned to a character field is written right-aligned in its width of 4.
    EXPECT_EQ(fieldText(t, "TEXT"), "  42");
    std::vector<Reported> errors = takeErrors();
    // Only the two overflowing assignments report errors.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, kErrParameter);
    EXPECT_EQ(cb_.errorCode, kErrParameter);
    // error4set returns the previous code and stores the new one, so error4code then reads 0.
    EXPECT_EQ(error4set(&cb_, 0), kErrParameter);
    EXPECT_EQ(error4code(&cb_), 0);
}

TEST_F(TableApiTest, AssignFieldConvertsBetweenTypes) {
    DATA4* from = create("from", {"C C 12", "N N 8 3", "D D", "L L", "M M"});
    DATA4* to = create("to", {"C C 5", "N N 6 1", "D D", "L L", "M M", "C2 C 3"});
    ASSERT_EQ(d4appendBlank(from), 0);
    f4assign(d4field(from, "C"), "  12.25");
    f4assignDouble(d4field(from, "N"), -3.25);
    f4assign(d4field(from, "D"), "19991231");
    f4assign(d4field(from, "L"), "T");
    f4memoAssignN(d4field(from, "M"), "yes, memo", 9);
    ASSERT_EQ(d4appendBlank(to), 0);
    struct Case {
        const char* to;
        const char* from;
        const char* expected;
    } cases[] = {
        {"C", "C", "  12."},    {"C", "N", "-3.25"}, {"N", "C", "  12.3"}, {"N", "N", "  -3.3"},
        {"D", "D", "19991231"}, {"L", "L", "T"},     {"L", "M", "T"},      {"M", "C", "  12.25"},
        {"M", "N", "-3.250"},   {"C", "M", "yes, "}, {"C2", "D", "199"},
    };
    // Conversions seen in the table: text into a narrower text field is cut, "  12.25" into N 6 1
    // is parsed and rounded to "  12.3", -3.25 into one decimal becomes "  -3.3", and C2 keeps the
    // first 3 characters of the date text.
    for (const Case& c : cases) {
        f4assignField(d4field(to, c.to), d4field(from, c.from));
        EXPECT_EQ(fieldText(to, c.to), c.expected) << c.to << " <- " << c.from;
    }
}

TEST_F(TableApiTest, FindsFilesWhateverTheCaseOfTheirExtension) {
    DATA4* t = create("Mixed", {"NOTE M"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(d4fileName(t)), path("Mixed.dbf"));
    ASSERT_EQ(d4appendBlank(t), 0);
    f4memoAssignN(d4field(t, "NOTE"), "kept", 4);
    ASSERT_EQ(d4close(t), 0);
    // Only the extensions change case; opening by base name must find both files and report the
    // name as found on disk.
    std::filesystem::rename(path("Mixed.dbf"), path("Mixed.DBF"));
    std::filesystem::rename(path("Mixed.fpt"), path("Mixed.Fpt"));

    t = d4open(&cb_, path("Mixed").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(d4fileName(t)), path("Mixed.DBF"));
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NOTE"), "kept");
    d4close(t);
    // An explicit lowercase extension still finds Mixed.DBF.
    EXPECT_NE(d4open(&cb_, path("Mixed.dbf").c_str()), nullptr);
    EXPECT_EQ(d4open(&cb_, path("mixed").c_str()), nullptr);  // the name itself keeps its case
}

TEST_F(TableApiTest, MissingTableOpensSilentlyUnlessAsked) {
    EXPECT_EQ(d4open(&cb_, path("nothing").c_str()), nullptr);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(cb_.errorCode, 0);
    // errOpen turns a missing table into a reported kErrOpening; by default d4open only returns
    // null.
    cb_.errOpen = 1;
    EXPECT_EQ(d4open(&cb_, path("nothing").c_str()), nullptr);
    EXPECT_EQ(cb_.errorCode, kErrOpening);
}

TEST_F(TableApiTest, ReadOnlyContextRefusesEveryChange) {
    DATA4* t = create("ro", {"NAME C 4"});
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "orig");
    ASSERT_EQ(d4close(t), 0);
    cb_.readOnly = 1;
    t = d4open(&cb_, path("ro").c_str());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(d4top(t), 0);
    f4assign(d4field(t, "NAME"), "new!");
    // The changed record cannot be written, and after reopening writable the name is still "orig"
    // with one record.
    EXPECT_EQ(d4flush(t), kErrWriting);
    EXPECT_EQ(d4appendBlank(t), kErrWriting);
    // Creating is refused as well, whatever the field list; an empty Field4info is used.
    EXPECT_EQ(d4create(&cb_, path("other").c_str(), Field4info(cb_).fields(), nullptr), nullptr);
    d4close(t);
    cb_.readOnly = 0;
    t = d4open(&cb_, path("ro").c_str());
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NAME"), "orig");
    EXPECT_EQ(d4recCountDo2(t), 1);
}

TEST_F(TableApiTest, CreateRefusesBadDefinitionsAndExistingFiles) {
    struct Case {
        std::vector<std::string> fields;
        int code;
    } cases[] = {
        {{"TOOLONGNAME1 C 5"}, kErrFieldName},
        {{"A C 5", "a C 3"}, kErrFieldName},
        {{"A X 5"}, kErrFieldType},
        {{"A N 21"}, kErrFieldType},
        {{"A N 5 4"}, kErrFieldType},
        {{"A C 0"}, kErrFieldType},
        {{}, kErrFieldName},
    };
    for (const Case& c : cases) {
        std::vector<FIELD4INFO> infos;
        std::vector<std::string> names;
        for (const std::string& definition : c.fields) {
            names.push_back(definition.substr(0, definition.find(' ')));
        }
        for (size_t i = 0; i < c.fields.size(); ++i) {
            int len = 0, dec = 0;
            char type = 'C';
            // Reads type, length and decimals after the name; missing numbers stay 0, so "A X 5"
            // gives type X, length 5, decimals 0.
            std::sscanf(c.fields[i].c_str() + names[i].size(), " %c %d %d", &type, &len, &dec);
            infos.push_back({names[i].c_str(), type, static_cast<unsigned short>(len),
                             static_cast<unsigned short>(dec), 0});
        }
        // A null name ends the list; in the last case it is the only entry, refused with
        // kErrFieldName.
        infos.push_back({nullptr, 0, 0, 0, 0});
        EXPECT_EQ(d4create(&cb_, path("bad").c_str(), infos.data(), nullptr), nullptr);
        EXPECT_EQ(cb_.errorCode, c.code) << (c.fields.empty() ? "" : c.fields[0]);
        // A refused definition leaves no file behind.
        EXPECT_FALSE(std::filesystem::exists(path("bad.dbf")));
    }
    ASSERT_NE(create("exists", {"A C 1"}), nullptr);
    // Closing every table of the context frees the file; with safety on the existing file is
    // refused with kErrCreating, and safety 0 lets create replace it.
    code4close(&cb_);
    EXPECT_EQ(create("exists", {"B C 1"}), nullptr);
    EXPECT_EQ(cb_.errorCode, kErrCreating);
    cb_.safety = 0;
    DATA4* t = create("exists", {"B C 1"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d4fieldNumber(t, "B"), 1);
}

TEST_F(TableApiTest, MemoWrapperWritesAnyFieldInPlace) {
    DATA4* t = create("t", {"NAME C 6", "NOTE M"});
    const std::string bytes("x\0y=\n", 5);
    for (const char* name : {"NAME", "NOTE"}) {
        ASSERT_EQ(d4appendBlank(t), 0);
        Field4memo field(*t, name);
        field.setLen(static_cast<unsigned>(bytes.size()));  // refused for a character field
        // Copies at most the field's length: the 6-wide NAME takes all 5 bytes and keeps one
        // padding space, hence bytes + " " below.
        std::memcpy(field.ptr(), bytes.data(), std::min<size_t>(bytes.size(), field.len()));
        field.changed();
    }
    ASSERT_EQ(d4close(t), 0);
    t = d4open(&cb_, path("t").c_str());
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NAME"), bytes + " ");
    ASSERT_EQ(d4skip(t, 1), 0);
    EXPECT_EQ(fieldText(t, "NOTE"), bytes);
}

TEST_F(TableApiTest, RemoveDeletesTheDataAndMemoFiles) {
    DATA4* t = create("gone", {"NOTE M"});
    ASSERT_NE(t, nullptr);
    // The handle is gone after d4remove and is not closed again.
    EXPECT_EQ(d4remove(t), 0);
    EXPECT_FALSE(std::filesystem::exists(path("gone.dbf")));
    EXPECT_FALSE(std::filesystem::exists(path("gone.fpt")));
    EXPECT_EQ(d4open(&cb_, path("gone").c_str()), nullptr);
}

TEST_F(TableApiTest, InfoListsAreTerminatedAndEditable) {
    Field4info fields(cb_);
    // Names and types are stored uppercase: "name" and 'c' become "NAME" and 'C'.
    ASSERT_EQ(fields.add("name", 'c', 10), 0);
    ASSERT_EQ(fields.add("WHEN", 'D'), 0);
    ASSERT_EQ(fields.add("AMOUNT", 'N', 12, 4), 0);
    EXPECT_EQ(fields.add("BAD NAME", 'C', 1), kErrFieldName);
    EXPECT_EQ(fields.del("WHEN"), 0);
    // Index 5 lies past the two remaining fields.
    EXPECT_EQ(fields.del(5), kErrParameter);
    ASSERT_EQ(fields.numFields(), 2);
    EXPECT_STREQ(fields[0].name, "NAME");
    EXPECT_EQ(fields[0].type, 'C');
    EXPECT_EQ(fields[1].len, 12);
    EXPECT_EQ(fields[1].dec, 4);
    // The list always ends in an entry with a null name, right after the last field.
    EXPECT_EQ(fields.fields()[2].name, nullptr);
    // free empties the list but keeps the terminator.
    fields.free();
    EXPECT_EQ(fields.fields()[0].name, nullptr);

    Tag4info tags(cb_);
    ASSERT_EQ(tags.add("PTIDTIME", "POINTID+TIME"), 0);
    ASSERT_EQ(tags.add("TIME", "TIME", ".NOT. DELETED()", 25, 10), 0);
    // An empty tag name is refused with kErrTagInfo.
    EXPECT_EQ(tags.add("", "X"), kErrTagInfo);
    const TAG4INFO* list = tags.tags();
    EXPECT_STREQ(list[0].expression, "POINTID+TIME");
    EXPECT_EQ(list[0].filter, nullptr);
    EXPECT_STREQ(list[1].filter, ".NOT. DELETED()");
    EXPECT_EQ(list[1].unique, 25);
    // unique and descending are stored as the values given, 25 and 10.
    EXPECT_EQ(list[1].descending, 10);
    EXPECT_EQ(list[2].name, nullptr);
    Field4info tagged(cb_);
    ASSERT_EQ(tagged.add("POINTID", 'C', 22), 0);
    ASSERT_EQ(tagged.add("TIME", 'C', 14), 0);
    DATA4* t = d4create(&cb_, path("tagged").c_str(), tagged.fields(), list);
    ASSERT_NE(t, nullptr);
    // The first tag in the list becomes the default, and tag lookup ignores case: "time" finds
    // TIME.
    EXPECT_STREQ(t4alias(d4tagDefault(t)), "PTIDTIME");
    EXPECT_STREQ(t4filter(d4tag(t, "time")), ".NOT. DELETED()");
}

}  // namespace
}  // namespace xbase::test
