// The sibling-link check of the HybridList index.
#include "kr/HybridListIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PoolReserved.h"
#include "platform/message_box.h"

namespace {

using HybridLinkBetweenTest = PoolReserved;

std::string g_strBoxText;

// Replaces the message box so the test can compare title, text and icon as one string instead of
// showing a dialog.
void CaptureBox(std::string_view svTitle, std::string_view svText, plat::BoxIcon icon) {
    g_strBoxText = std::string(svTitle) + "|" + std::string(svText) +
                   (icon == plat::BoxIcon::Error ? "|error" : "|other");
}

TEST_F(HybridLinkBetweenTest, ReportsSiblingsThatDoNotFollowEachOtherAndLinksAnyway) {
    auto pLeft = std::make_unique<HybridIndexNode>();
    auto pRight = std::make_unique<HybridIndexNode>();
    auto pNew = std::make_unique<HybridIndexNode>();
    // previous is restored at the end so later tests get the handler they had.
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler(CaptureBox);

    g_strBoxText.clear();
    // The three nodes are fresh and pRight is not pLeft's successor, so the link check raises a
    // box; the new node is still linked between them.
    HybridLinkBetween(pLeft.get(), pRight.get(), pNew.get());
    EXPECT_EQ(g_strBoxText,
              "ERROR|Internal data structures corrupted in\nfile: HybridList\nline: 53\n"
              "statement: false|error");
    EXPECT_EQ(pLeft->_pNext, pNew.get());
    EXPECT_EQ(pRight->_pPrev, pNew.get());

    g_strBoxText.clear();
    auto pBetween = std::make_unique<HybridIndexNode>();
    // pNew and pRight are now neighbours, so linking between them must raise no box.
    HybridLinkBetween(pNew.get(), pRight.get(), pBetween.get());
    EXPECT_EQ(g_strBoxText, "");
    EXPECT_EQ(pBetween->_pPrev, pNew.get());
    EXPECT_EQ(pBetween->_pNext, pRight.get());

    plat::SetMessageBoxHandler(previous);
}

}  // namespace
