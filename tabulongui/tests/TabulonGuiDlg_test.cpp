/*
 * Drives the real dialog with Qt's test mouse and keyboard, finding controls by object name, and
 * runs the built Tabulon on a sample document. The tests cover a round trip in both directions,
 * the history surviving into a new dialog, the direction buttons rewriting patterns, and the
 * refusal of a wrong extension.
 */
#include "TabulonGuiDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "ProcessEnd.h"
#include "TestEnvironment.h"
#include "TestProcess.h"

namespace fs = std::filesystem;

// gtest finds PrintTo by argument-dependent lookup, so it sits in the namespace QString lives in.
// Failed comparisons then print the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The dialog as a user sees it, with Tabulon from the build.
struct Dialog {
    CTabulonGuiDlg dlg{TABULON_PATH};

    Dialog() { dlg.show(); }

    template <class T>
    T* Control(const char* pszName) {
        T* pControl = dlg.findChild<T*>(pszName);
        // EXPECT rather than ASSERT, so a missing control is reported by name while the caller
        // still gets null.
        EXPECT_NE(pControl, nullptr) << pszName;
        return pControl;
    }
    QComboBox* File() { return Control<QComboBox>("IDC_FILE"); }
    // Near the left edge: a check box or radio button takes clicks on its mark and text only.
    void Click(const char* pszName) {
        QAbstractButton* pButton = Control<QAbstractButton>(pszName);
        QTest::mouseClick(pButton, Qt::LeftButton, {}, QPoint(4, pButton->height() / 2));
    }
    void SetFile(const std::string& strFile) {
        // The field is cleared first so the typed text replaces the history entry shown there
        // instead of being appended to it.
        File()->lineEdit()->clear();
        QTest::keyClicks(File()->lineEdit(), QString::fromStdString(strFile));
    }
    // Convert, and wait for the Tabulon it started to end.
    void Convert() {
        Click("IDC_CONVERT");
        const std::optional<int64_t> pid = dlg.LastStartedPid();
        ASSERT_TRUE(pid) << dlg.StatusText().toStdString();
        ASSERT_TRUE(WaitForProcessEnd(*pid, 60000));
    }
};

TEST(TabulonGuiDlg, ConvertRunsTabulonOnTheSampleTableBothWays) {
    const fs::path folder = FreshFolder("convert");
    const fs::path document = folder / "stations.dbf.xml";
    fs::copy_file(SAMPLE_DOCUMENT, document);

    Dialog ui;
    ui.Click("IDC_XML_TO_DBF");
    ui.SetFile(document.string());
    ui.Click("IDC_PRESERVE_DELETED");
    ui.Convert();
    ASSERT_TRUE(fs::exists(folder / "stations.dbf"));

    // The status line names the command and the log that holds Tabulon's output.
    const QStringList status = ui.dlg.StatusText().split('\n');
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[0].toStdString(), "Started: " + std::string(TABULON_PATH) + " " +
                                           document.string() + " /preserve-deleted");
    ASSERT_TRUE(status[1].startsWith("Output: "));
    // mid(8) drops "Output: " to leave the log path. The log must begin with the document path
    // followed by a newline.
    EXPECT_EQ(ReadWholeFile(status[1].mid(8).toStdString()).find(document.string() + "\n"), 0u);

    // Removing the document first means the comparison below proves Tabulon wrote it again from
    // stations.dbf.
    fs::remove(document);
    ui.Click("IDC_DBF_TO_XML");
    ui.SetFile((folder / "*.dbf").string());
    ui.Convert();
    EXPECT_EQ(ReadWholeFile(document), ReadWholeFile(SAMPLE_DOCUMENT));
}

TEST(TabulonGuiDlg, HistorySurvivesARestartNewestFirstWithRepeats) {
    const std::string strFirst = (FreshFolder("history") / "first.dbf").string();
    // The name holds a space and quotes, and it is converted twice to check that both repeats are
    // kept. Neither file exists; Convert only needs Tabulon to start.
    const std::string strSecond = (TestFolder() / "history/sec \"ond\".dbf").string();
    {
        Dialog ui;
        ui.SetFile(strFirst);
        ui.Convert();
        ui.SetFile(strSecond);
        ui.Convert();
        ui.SetFile(strSecond);
        ui.Convert();
    }
    Dialog restarted;
    QComboBox* pFile = restarted.File();
    // The new dialog shows the newest entry in its edit field and lists all ten stored entries,
    // the repeat first.
    EXPECT_EQ(pFile->currentText().toStdString(), strSecond);
    ASSERT_GE(pFile->count(), 10);
    EXPECT_EQ(pFile->itemText(0).toStdString(), strSecond);
    EXPECT_EQ(pFile->itemText(1).toStdString(), strSecond);
    EXPECT_EQ(pFile->itemText(2).toStdString(), strFirst);
    EXPECT_EQ(pFile->count(), 10);  // the ten stored entries, empty ones included
}

TEST(TabulonGuiDlg, DirectionButtonsRewriteThePatternOnEveryClick) {
    Dialog ui;
    ui.SetFile("data/*.dbf");
    ui.Click("IDC_XML_TO_DBF");
    EXPECT_EQ(ui.File()->currentText(), "data/*.dbf.xml");
    ui.Click("IDC_XML_TO_DBF");
    EXPECT_EQ(ui.File()->currentText(), "data/*.dbf.xml.xml");
    ui.Click("IDC_DBF_TO_XML");
    EXPECT_EQ(ui.File()->currentText(), "data/*.dbf.xml");
}

TEST(TabulonGuiDlg, WrongExtensionIsRefusedWithoutStartingOrRemembering) {
    Dialog ui;
    ui.Click("IDC_XML_TO_DBF");
    ui.SetFile("orders.xml");
    QString strMessage;
    // The refusal opens a modal box, and click blocks until it closes. A zero-time timer, run by
    // that box's event loop, reads its label and closes it.
    QTimer::singleShot(0, [&strMessage] {
        if (QWidget* pBox = QApplication::activeModalWidget()) {
            strMessage = pBox->findChild<QLabel*>("qt_msgbox_label")->text();
            pBox->close();
        }
    });
    ui.Click("IDC_CONVERT");
    EXPECT_EQ(strMessage, "Only files with the extension .DBF.XML can be converted back to DBF");
    EXPECT_FALSE(ui.dlg.LastStartedPid());
    // Besides nothing being started, the refused text was not put at the top of the history.
    EXPECT_NE(ui.File()->itemText(0), "orders.xml");
}

}  // namespace
