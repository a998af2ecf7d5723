// INI reading and writing with the Windows rules.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "TempDir.h"

namespace {

// Each test gets its own temporary directory, so file_ starts out absent and no test sees
// another's file.
class ProfileTest : public testing::Test {
protected:
    // Writes in binary mode so the "\r\n" and "\n" endings of the test texts reach the file byte
    // for byte, with nothing translated.
    void SetFile(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
    // Reads the whole file back in binary mode, so expected texts can check line endings exactly.
    std::string FileText() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempDir dir_;
    std::filesystem::path file_ = dir_.Path() / "Tessera2000.ini";
};

TEST_F(ProfileTest, ReadingRules) {
    // The text mixes CRLF and LF endings, repeats the key Port and the section Teletyper in other
    // case, and has a key before any section header.
    SetFile(
        "top=before any section\r\n"
        "[Teletyper]\r\n"
        "Port=2\r\n"
        "  Baud  =  9600  \r\n"
        "Name=\"  quoted  \"\r\n"
        "Single='x'\r\n"
        "Odd=\"half\r\n"
        "Mixed=\"a'\r\n"
        ";Port=7\r\n"
        "Flag\r\n"
        "Port=3\r\n"
        "[ cellbridgesettings ]\n"
        "Cells=4\n"
        "[TELETYPER]\n"
        "Extra=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    // Each row reads one key with a default and expects the value returned. Unmatched or mixed
    // quotes stay in the value, a line before the first header belongs to no section, and a padded
    // header such as "[ cellbridgesettings ]" is found under its trimmed name in any case.
    const Case cases[] = {
        {"Teletyper", "Port", "d", "2"},     // the first of two keys
        {"teletyper", "PORT", "d", "2"},     // case-insensitive
        {"Teletyper", "Baud", "d", "9600"},  // blanks trimmed
        {"Teletyper", " baud ", "d", "9600"},
        {"Teletyper", "Name", "d", "  quoted  "},  // quotes removed, inner blanks kept
        {"Teletyper", "Single", "d", "x"},
        {"Teletyper", "Odd", "d", "\"half"},
        {"Teletyper", "Mixed", "d", "\"a'"},
        {"Teletyper", ";Port", "d", "d"},  // a comment is no key
        {"Teletyper", "Flag", "d", ""},    // a key without '='
        {"Teletyper", "Extra", "d", "d"},  // only the first section of a name counts
        {"CellbridgeSettings", "Cells", "d", "4"},
        {"Teletyper", "top", "d", "d"},
        {"Teletyper", "Missing", "def  ", "def"},  // default without trailing blanks
        {"Nowhere", "Port", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, c.def, file_), c.expected)
            << c.section << "/" << c.key;

    // Section names come back in file order with the first spelling of each; the later [TELETYPER]
    // is not listed again and the padded header is trimmed.
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(file_),
              (std::vector<std::string>{"Teletyper", "cellbridgesettings"}));
    // Keys of the first matching section only, in file order: the second Port, the commented
    // ";Port" and the later section's Extra are left out, while Flag without '=' counts.
    EXPECT_EQ(plat::GetPrivateProfileKeys("TELETYPER", file_),
              (std::vector<std::string>{"Port", "Baud", "Name", "Single", "Odd", "Mixed", "Flag"}));
}

// With no file at all, reads give their defaults and both deletions report success.
TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(plat::GetPrivateProfileString("S", "k", "dflt", file_), "dflt");
    EXPECT_EQ(plat::GetPrivateProfileInt("S", "k", 42, file_), 42);
    EXPECT_TRUE(plat::GetPrivateProfileSectionNames(file_).empty());
    EXPECT_TRUE(plat::DeletePrivateProfileKey("S", "k", file_));
    EXPECT_TRUE(plat::DeletePrivateProfileSection("S", file_));
    // Deleting from a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(ProfileTest, IntegerParsing) {
    // Leading blanks and surrounding quotes are dropped, parsing stops at the first character that
    // does not fit, "0x" or "0X" selects hexadecimal, and the result wraps to 32 bits: 2147483648
    // (2^31) becomes INT_MIN, 4294967295 becomes -1 and 4294967296 (2^32) becomes 0. An empty
    // value gives the default 99, unlike "abc", which gives 0.
    const std::pair<const char*, int> cases[] = {
        {"12", 12},
        {"  -7", -7},
        {"+5", 5},
        {"\"33\"", 33},
        {"42abc", 42},
        {"abc", 0},
        {"-", 0},
        {"0x1F", 31},
        {"0XfFz", 255},
        {"-0x10", -16},
        {"0x", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"", 99},
        {"1 2", 1},
    };
    // All cases go into one section as k0, k1 and so on, so the index ties each key to its row.
    std::string text = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].first + "\n";
    SetFile(text);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(plat::GetPrivateProfileInt("S", "k" + std::to_string(i), 99, file_),
                  cases[i].second)
            << cases[i].first;
    // A key that is not in the section gives the default back unchanged, even a negative one.
    EXPECT_EQ(plat::GetPrivateProfileInt("S", "absent", -3, file_), -3);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;  // null: delete the key; "" as key: delete the section
        const char* after;
    };
    // In the first row the text after the value, "; old" included, is replaced along with it, and
    // a key without '=' gets one. New lines take the ending the file already uses, a last line
    // without an ending gets one before the new key, and an empty file gets no leading blank line.
    // Deleting section "b" matches [B] in any case and takes its trailing blank line too; deleting
    // an absent key still succeeds and leaves the file alone.
    const Case cases[] = {
        // Replace in place, keeping the key's spelling, the blanks after '=' and the comments.
        {"; head\r\n[A]\r\n  Port = 1 ; old\r\nx=2\r\n", "a", "PORT", "5",
         "; head\r\n[A]\r\n  Port = 5\r\nx=2\r\n"},
        {"[A]\nFlag\n", "A", "flag", "on", "[A]\nFlag=on\n"},
        // A missing key goes to the end of its section, before the blank lines.
        {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2", "A", "New", "v", "[A]\r\nx=1\r\nNew=v\r\n\r\n[B]\r\ny=2"},
        {"[A]\nx=1\n[B]\ny=2", "B", "z", "3", "[A]\nx=1\n[B]\ny=2\nz=3\n"},
        // A missing section goes to the end, after a blank line.
        {"[A]\r\nx=1\r\n", "C", "k", "v", "[A]\r\nx=1\r\n\r\n[C]\r\nk=v\r\n"},
        {"[A]\nx=1", "C", "k", "v", "[A]\nx=1\n\n[C]\nk=v\n"},
        {"", "C", "k", "v", "[C]\nk=v\n"},
        // Only the first section of a name is written.
        {"[A]\nx=1\n[a]\ny=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n[a]\ny=1\n"},
        // Deleting a key, then a section with its comments.
        {"[A]\nx=1\n;c\ny=2\n", "A", "x", nullptr, "[A]\n;c\ny=2\n"},
        {"[A]\nx=1\n\n[B]\n;c\ny=2\n\n[C]\nz=3\n", "b", "", nullptr, "[A]\nx=1\n\n[C]\nz=3\n"},
        {"[A]\nx=1\n", "A", "gone", nullptr, "[A]\nx=1\n"},
    };
    for (const Case& c : cases) {
        SetFile(c.before);
        bool bOk;
        if (c.value != nullptr)
            bOk = plat::WritePrivateProfileString(c.section, c.key, c.value, file_);
        else if (*c.key != '\0')
            bOk = plat::DeletePrivateProfileKey(c.section, c.key, file_);
        else
            bOk = plat::DeletePrivateProfileSection(c.section, file_);
        EXPECT_TRUE(bOk) << c.before;
        // The whole file is compared, so any change to lines outside the written key fails the
        // row.
        EXPECT_EQ(FileText(), c.after) << c.before;
    }
}

TEST_F(ProfileTest, WriteReadsBackAndRefusesLineBreaks) {
    // The file does not exist yet; the first write creates it, and the read-back uses other case
    // for both section and key.
    ASSERT_TRUE(plat::WritePrivateProfileString("Sampex", "SAMPLING", "60", file_));
    EXPECT_EQ(plat::GetPrivateProfileInt("SAMPEX", "sampling", 0, file_), 60);
    errno = 0;
    // A value with a line break would add lines of its own, here a new section; it is refused with
    // EINVAL.
    EXPECT_FALSE(plat::WritePrivateProfileString("Sampex", "k", "1\n[Evil]\nx=1", file_));
    EXPECT_EQ(errno, EINVAL);
    // A ']' in the section name, a '=' in the key and a blank-only key are refused as well, since
    // none would read back as the same section or key.
    EXPECT_FALSE(plat::WritePrivateProfileString("Sam]pex", "k", "1", file_));
    EXPECT_FALSE(plat::WritePrivateProfileString("Sampex", "a=b", "1", file_));
    EXPECT_FALSE(plat::WritePrivateProfileString("Sampex", " ", "1", file_));
    // Only the first write reached the file, and a file created from nothing uses LF endings.
    EXPECT_EQ(FileText(), "[Sampex]\nSAMPLING=60\n");
}

TEST_F(ProfileTest, ReplacementKeepsModeAndLinkAndLeavesNoTemporaryFile) {
    SetFile("[A]\nx=1\n");
    // A distinct mode, checked again after the write, so a replacement that did not carry it over
    // would show.
    ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
    const auto link = dir_.Path() / "link.ini";
    // A relative link next to the target; the write below goes through the link.
    std::filesystem::create_symlink(file_.filename(), link);
    ASSERT_TRUE(plat::WritePrivateProfileString("A", "x", "2", link));
    // The link must still be a link, so the new content went to its target rather than replacing
    // the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileText(), "[A]\nx=2\n");
    struct stat st {};
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the file and the link remain, so no temporary file from the replacement is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(ProfileTest, WriteFailuresAreReported) {
    // The parent directory does not exist, so the file cannot be written.
    EXPECT_FALSE(plat::WritePrivateProfileString("A", "x", "1", dir_.Path() / "no" / "x.ini"));
    // A "file" that cannot be read is not overwritten.
    std::filesystem::create_directory(file_);
    // A directory at the file's path cannot be read as a file; write and delete both fail and
    // leave it in place.
    EXPECT_FALSE(plat::WritePrivateProfileString("A", "x", "1", file_));
    EXPECT_FALSE(plat::DeletePrivateProfileKey("A", "x", file_));
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

}  // namespace
