/*
 * Checks the plain helpers behind the file controls: rewriting patterns when the direction
 * changes, the file dialog's filters, where the directory dialog starts, and the pattern added to
 * a chosen directory.
 */
#include "FileSelection.h"

#include <gtest/gtest.h>

#include "TabulonGuiValues.h"
#include "TestEnvironment.h"

namespace {

TEST(FileSelection, DirectionButtonsReplaceEveryPattern) {
    struct Case {
        const char* pszFile;
        int nDirection;
        const char* pszResult;
    };
    // Every *.dbf or *.dbf.xml pattern in the text is rewritten. XML to DBF appends ".xml" even
    // when one is already there. An uppercase *.DBF or a plain file name is left as it is.
    const Case cases[] = {
        {"data/*.dbf", kDirectionXmlToDbf, "data/*.dbf.xml"},
        {"data/*.dbf.xml", kDirectionXmlToDbf, "data/*.dbf.xml.xml"},  // a second click
        {"data/*.dbf.xml", kDirectionDbfToXml, "data/*.dbf"},
        {"a/*.dbf.xml b/*.dbf.xml", kDirectionDbfToXml, "a/*.dbf b/*.dbf"},
        {"a/*.dbf b/*.dbf", kDirectionXmlToDbf, "a/*.dbf.xml b/*.dbf.xml"},
        {"orders.dbf", kDirectionXmlToDbf, "orders.dbf"},  // only patterns change
        {"*.DBF", kDirectionXmlToDbf, "*.DBF"},
        {"", kDirectionDbfToXml, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyDirection(c.pszFile, c.nDirection), c.pszResult) << c.pszFile;
}

TEST(FileSelection, FiltersPutAllFilesFirstAndSelectTheDirections) {
    const FileDialogFilters toXml = FileFiltersFor(kDirectionDbfToXml);
    EXPECT_EQ(toXml.filters, (std::vector<std::string>{"All Files (*.*)", "DBF-Files (*.dbf)"}));
    EXPECT_EQ(toXml.strSelected, "DBF-Files (*.dbf)");
    const FileDialogFilters toDbf = FileFiltersFor(kDirectionXmlToDbf);
    EXPECT_EQ(toDbf.filters,
              (std::vector<std::string>{"All Files (*.*)", "XML-Files (*.dbf.xml)"}));
}

TEST(FileSelection, DirectoryDialogStartsAtTheDirectoryOfTheFileText) {
    const std::string strDir = FreshFolder("start").string();
    EXPECT_EQ(DirectoryDialogStart(strDir), strDir);
    // A pattern gives its folder with a trailing slash, even when that folder does not exist. An
    // existing folder comes back as given, and a bare file name gives "".
    EXPECT_EQ(DirectoryDialogStart(strDir + "/*.dbf"), strDir + "/");
    EXPECT_EQ(DirectoryDialogStart("/no/such/dir/a.dbf"), "/no/such/dir/");
    EXPECT_EQ(DirectoryDialogStart("a.dbf"), "");
}

TEST(FileSelection, ChosenDirectoryGetsTheDirectionsPattern) {
    EXPECT_EQ(PatternInDirectory("/data", kDirectionDbfToXml), "/data/*.dbf");
    EXPECT_EQ(PatternInDirectory("/data/", kDirectionXmlToDbf), "/data/*.dbf.xml");
    EXPECT_EQ(PatternInDirectory("/", kDirectionDbfToXml), "/*.dbf");
}

}  // namespace
