/*
 * Checks the dialog that picks an optical image, a set of regions and a compression choice for
 * exporting one region. The fixture builds a small project on disk, and each test constructs the
 * dialog over a region without running it modally. Child widgets are then looked up by object name
 * and driven directly, and the outcome is read through the dialog's getters. Since the lookups go
 * by name, renaming a widget in the dialog makes findChild return null here.
 */
#include "Storage/ExportDialogs/ExportRegionToExchangeFormatDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

/// A PNG of one colour, 40 × 20.
tavri::ms::ImageRecord exportRegionPicture(QColor colour) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(colour);
  // The buffer writes the encoded PNG straight into bytes, so no file is needed. The record then
  // takes its own copy as chars, together with the file extension.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

// Keeps the order of the regions given, so a caller that cannot rely on that order has to compare
// unordered.
std::vector<std::string> exportRegionNames(const std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  std::vector<std::string> names;
  for (const auto& region : regions) names.push_back(region->getName().toString());
  return names;
}

/// Four spots; region "A" holds spots 0 and 1 with "A1" (spot 0) below it. "whole" covers all
/// spots, "left" spots 0 and 1, "right" spots 2 and 3.
class ExportRegionToExchangeFormatDialogTest : public testing::Test {
protected:
  ExportRegionToExchangeFormatDialogTest()
      : storage_(tavri::test::buildProject(dir_.file("p.tvl"), {100, 200}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}})) {
    region_ = storage_->addRegion(*storage_->getRootRegion(), tavri::ms::ObjectName("A"), {0, 1});
    storage_->addRegion(*region_, tavri::ms::ObjectName("A1"), {0});
    // The images go in as right, whole, left, which is neither alphabetical nor by coverage. Any
    // order the dialog shows is therefore its own.
    storage_->addOpticalImage(tavri::ms::ObjectName("right"), exportRegionPicture(Qt::blue), tavri::ms::TransformMatrix(),
                              tavri::ms::TransformMatrix(), {2, 3});
    storage_->addOpticalImage(tavri::ms::ObjectName("whole"), exportRegionPicture(Qt::red), tavri::ms::TransformMatrix(),
                              tavri::ms::TransformMatrix(), {0, 1, 2, 3});
    storage_->addOpticalImage(tavri::ms::ObjectName("left"), exportRegionPicture(Qt::green), tavri::ms::TransformMatrix(),
                              tavri::ms::TransformMatrix(), {0, 1});
  }

  // Must stay declared before storage_: members are initialised in declaration order, and the
  // project is built at a path inside this directory. Destruction runs the other way round, so the
  // fixture lets go of the storage before the directory goes.
  tavri::test::TempDir dir_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::Region> region_;
};

TEST_F(ExportRegionToExchangeFormatDialogTest, OffersTheImagesCoveringTheRegionAndNeedsOne) {
  ExportRegionToExchangeFormatDialog dialog(region_, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Region Exporter");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  auto* list = dialog.findChild<QListWidget*>("imageListWidget");
  QStringList names;
  for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
  // Sorting keeps the test to which images are offered, not to their order. Region A holds spots 0
  // and 1, which "left" {0, 1} and "whole" {0, 1, 2, 3} contain and "right" {2, 3} does not.
  names.sort();
  EXPECT_EQ(names, QStringList({"left", "whole"}));
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(dialog.getSelectedImage());

  // value(0) yields null instead of failing when nothing matches, so the assertion below can stop
  // the test before the pointer is used.
  const QListWidgetItem* whole = list->findItems("whole", Qt::MatchExactly).value(0);
  ASSERT_TRUE(whole);
  list->setCurrentItem(const_cast<QListWidgetItem*>(whole));
  EXPECT_TRUE(ok->isEnabled());
  ASSERT_TRUE(dialog.getSelectedImage());
  EXPECT_EQ(dialog.getSelectedImage()->getName().toString(), "whole");
  // Clearing the selection leaves the list's current item in place, so this shows that Ok follows
  // the selection and not the current item.
  list->clearSelection();
  EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ExportRegionToExchangeFormatDialogTest, ExportsTheWholeTreeCompressedUnlessChanged) {
  ExportRegionToExchangeFormatDialog dialog(region_, nullptr);
  EXPECT_TRUE(dialog.isCompressed());
  EXPECT_THAT(exportRegionNames(dialog.getCheckedRegions()), testing::UnorderedElementsAre("A", "A1"));
  auto* tree = dialog.findChild<RegionTreeWidget*>("regionTreeWidget");
  // The fixture keeps no pointer to A1, so the region is picked by name out of the dialog's own
  // answer.
  for (const auto& region : dialog.getCheckedRegions()) {
    if (region->getName().toString() == "A1") tree->uncheckRegion(region);
  }
  // Unchecking the child leaves its parent checked: A is exported without A1.
  EXPECT_THAT(exportRegionNames(dialog.getCheckedRegions()), testing::ElementsAre("A"));
  dialog.findChild<QCheckBox*>("compressCheckBox")->setChecked(false);
  EXPECT_FALSE(dialog.isCompressed());
}

TEST_F(ExportRegionToExchangeFormatDialogTest, ShowsEachImageAsAThumbnail) {
  ExportRegionToExchangeFormatDialog dialog(region_, nullptr);
  auto* list = dialog.findChild<QListWidget*>("imageListWidget");
  // 100 × 50 keeps the 2:1 shape of the 40 × 20 pictures. A thumbnail filling it has 5000 pixels,
  // so the 500 demanded below leaves ample room for margins and smoothing.
  list->setIconSize(QSize(100, 50));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QImage shot = list->viewport()->grab().toImage();
  // Saving an image does not create directories, so the output directory has to exist first. The
  // picture is kept for looking at; the checks use the grab in memory.
  QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR);
  shot.save(QString(TAVRI_STORAGE_TEST_OUTPUT_DIR) + "/ExportRegionToExchangeFormatDialog.png");
  // The red of "whole" and the green of "left" are drawn; the blue of "right" is not offered.
  int red = 0, green = 0, blue = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Demanding one strong and two weak channels keeps out white and grey: pure red (255, 0, 0)
      // counts, while white (255, 255, 255) fails because its green is not below 60.
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
      green += c.green() > 100 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
      blue += c.blue() > 200 && c.red() < 60 && c.green() < 60 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 500);
  EXPECT_GT(green, 500);
  EXPECT_EQ(blue, 0);
}

TEST_F(ExportRegionToExchangeFormatDialogTest, NoCoveringImageLeavesOnlyCancel) {
  // Spots 0 and 3 lie in different halves: "left" lacks 3 and "right" lacks 0, so "whole" is the
  // one image covering both. Removing it leaves nothing to offer.
  const auto spread = storage_->addRegion(*storage_->getRootRegion(), tavri::ms::ObjectName("spread"), {0, 3});
  for (const auto& image : storage_->getOpticalImages()) {
    if (image->getName().toString() == "whole") storage_->removeObject(*image);
  }
  ExportRegionToExchangeFormatDialog dialog(spread, nullptr);
  EXPECT_EQ(dialog.findChild<QListWidget*>("imageListWidget")->count(), 0);
  EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
}

}  // namespace
