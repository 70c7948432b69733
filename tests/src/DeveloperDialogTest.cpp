/*
 * Checks that the developer dialog shows its widgets, stays open when its reader button is
 * clicked, and closes with the matching result on OK and Cancel.
 */
#include "src/DeveloperDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/PageRangeWidget.h"

namespace {

TEST(DeveloperDialog, OffersAPageRangeAndAReaderButtonThatChangesNothingWithoutTheLibrary) {
  DeveloperDialog dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Test Dialog");
  EXPECT_NE(dialog.findChild<PageRangeWidget*>("widget"), nullptr);
  auto* spawn = dialog.findChild<QPushButton*>("spawnOxraButton");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->text(), "Spawn Oxra READER :(");
  QTest::mouseClick(spawn, Qt::LeftButton);
  QTest::mouseClick(spawn, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  // 0 is also QDialog::Rejected, so the result alone would not tell an open dialog from a
  // cancelled one; the visibility check above does.
  EXPECT_EQ(dialog.result(), 0);
}

TEST(DeveloperDialog, OkAcceptsAndCancelRejects) {
  for (const auto& [button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                       std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
    // Each button gets a dialog of its own, because the click closes it and fixes its result.
    DeveloperDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(button), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), result);
  }
}

}  // namespace
