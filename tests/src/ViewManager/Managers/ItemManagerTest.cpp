/*
 * Follows how the item manager turns the models of a project into an ordered list of view items.
 * The tests change the model, then compare the kinds of items in the list and the names of the
 * signals, which the fixture appends to one vector so that their order can be checked too. The
 * list runs from the optical image over m/z images, components and labels to the regions, whatever
 * order the models arrive in. Settings such as line width, denoising and interpolation must reach
 * the items already there and those that come later.
 */
#include "src/ViewManager/Managers/ItemManager.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSignalSpy>
#include <QWidget>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/ComponentAnalysisViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// Encodes a real picture in memory, so the optical image stored from it can be decoded again when
// its view item is built. The suffix travels with the bytes to name their format.
tavri::ms::ImageRecord itemManagerPng() {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

// The manager hands out no pointer to its progress dialog, so it is looked for among the
// application's top-level windows. One that exists but is hidden does not count.
bool itemManagerDialogShown() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<ProgressReportDialog*>(widget) != nullptr && widget->isVisible()) return true;
  }
  return false;
}

// A project with one spectra group; the manager is bound to its model, which shows one m/z image.
class ItemManagerTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}, {2}}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    // Bound before the signals are recorded: the item for the m/z image already shown is in the
    // list, but its arrival is not in signals_.
    manager_.setModel(&model_);
    record(&ItemManager::itemAdded, "added");
    record(&ItemManager::itemRemoved, "removed");
    record(&ItemManager::itemBulkChangeStart, "start");
    record(&ItemManager::itemBulkChangeEnd, "end");
    record(&ItemManager::itemOrderChanged, "order");
  }

  void record(void (ItemManager::*signal)(), const char* name) {
    // All five signals write into the same vector, which gives their order across kinds; separate
    // spies would give only counts.
    QObject::connect(&manager_, signal, [this, name] { signals_.push_back(name); });
  }

  ModelList<MzImageModel>& images() { return model_.getSpectraGroupModel().getMzImageModels(); }

  void showOpticalImage(const std::string& name) {
    // The image is stored first and then set on the model, which replaces the one shown before.
    model_.getOpticalImageModel().setOpticalImage(model_.getStorage()->addOpticalImage(
        tavri::ms::ObjectName(name), itemManagerPng(), tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {}));
  }

  void showLabels() {
    model_.getLabelsModel().setLabels(model_.getStorage()->addLabels(tavri::ms::ObjectName("Seg"), {0, 1}, {0, 1}));
  }

  // An analysis of two components over the two spots.
  void showComponents() {
    auto storage = model_.getStorage();
    const auto axis = storage->addSamplePositions(tavri::ms::ObjectName("Axis"), {100});
    // One row for the single axis position and a column for each of the two components.
    tavri::ms::StorageMatrix base(1, 2);
    base(0, 0) = 1;
    base(0, 1) = 1;
    tavri::ms::StorageMatrix coefficients(2, 2);
    coefficients(0, 0) = 1;
    coefficients(0, 1) = 2;
    coefficients(1, 0) = 3;
    coefficients(1, 1) = 4;
    model_.getComponentAnalysisModel().setComponentAnalysis(storage->addPca(
        *axis, tavri::ms::ObjectName("PCA"), base, coefficients, {}, {1, 1}, {}, {}, {}, {0, 1}, nullptr, 0, 0));
  }

  // Gives null when the item is of another kind, so a wrong order fails the comparison; an index
  // past the end throws from at().
  MzImageModel* shownImage(std::size_t item) {
    auto* mz = dynamic_cast<MzViewItem*>(manager_.getItems().at(item).get());
    return mz == nullptr ? nullptr : mz->getMzImageModel();
  }

  // The item types in drawing order, so a whole list can be compared in one check.
  std::vector<int> kinds() {
    std::vector<int> result;
    for (const auto& item : manager_.getItems()) result.push_back(item->itemType());
    return result;
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // Declared after the model it is bound to, so it is destroyed first, while the model still
  // exists.
  ItemManager manager_;
  std::vector<std::string> signals_;
};

TEST_F(ItemManagerTest, KeepsTheOpticalImageFirstAndMzImagesInTheirOrder) {
  ASSERT_EQ(kinds(), (std::vector<int>{AbstractViewItem::MZ_IMAGE}));
  EXPECT_EQ(shownImage(0), images().at(0));
  images().add();
  showOpticalImage("Section");
  EXPECT_EQ(kinds(), (std::vector<int>{AbstractViewItem::REGISTERED_IMAGE, AbstractViewItem::MZ_IMAGE,
                                       AbstractViewItem::MZ_IMAGE}));
  EXPECT_EQ(shownImage(1), images().at(0));
  EXPECT_EQ(shownImage(2), images().at(1));
  EXPECT_TRUE(manager_.hasRegisteredImageItem());
  // One signal for the second m/z image and one for the optical image, although the latter went in
  // at the front and moved the others back.
  EXPECT_EQ(signals_, (std::vector<std::string>{"added", "added"}));

  // Another optical image replaces the item; none leaves none.
  showOpticalImage("Other");
  EXPECT_EQ(kinds().size(), 3U);
  model_.getOpticalImageModel().clear();
  EXPECT_FALSE(manager_.hasRegisteredImageItem());
  // The replacement adds "removed" and "added" in that order, so a listener briefly sees no
  // optical image; clearing adds the last "removed".
  EXPECT_EQ(signals_, (std::vector<std::string>{"added", "added", "removed", "added", "removed"}));
}

TEST_F(ItemManagerTest, EveryKindTakesItsPlaceInTheDrawingOrder) {
  // The region comes first and the optical image last, the reverse of the drawing order, so
  // appending alone could not give the expected list.
  model_.getRegions().add();
  images().add();
  showOpticalImage("Section");
  EXPECT_EQ(kinds(), (std::vector<int>{AbstractViewItem::REGISTERED_IMAGE, AbstractViewItem::MZ_IMAGE,
                                       AbstractViewItem::MZ_IMAGE, AbstractViewItem::REGION}));
  model_.getSelectedRegions().add();
  showLabels();
  showComponents();
  EXPECT_EQ(kinds(), (std::vector<int>{AbstractViewItem::REGISTERED_IMAGE, AbstractViewItem::MZ_IMAGE,
                                       AbstractViewItem::MZ_IMAGE, AbstractViewItem::COMPONENT_ANALYSIS,
                                       AbstractViewItem::COMPONENT_ANALYSIS, AbstractViewItem::LABELS,
                                       AbstractViewItem::REGION, AbstractViewItem::REGION}));
  // Regions and previews keep the order they came in.
  EXPECT_FALSE(dynamic_cast<RegionViewItem&>(*manager_.getItems()[6]).isPreview());
  // Places 0 to 5 hold the optical image, two m/z images, two components and the labels. The
  // region added first is at 6 and the preview at 7.
  EXPECT_TRUE(dynamic_cast<RegionViewItem&>(*manager_.getItems()[7]).isPreview());
  // Four of the eight items, as many as the m/z images and components together.
  EXPECT_EQ(manager_.countDenoiseableItems(), 4);
}

TEST_F(ItemManagerTest, LabelsAndComponentItemsGoWithTheirObjects) {
  showLabels();
  showComponents();
  signals_.clear();
  // Labels shown no more: the item goes and none comes.
  model_.getLabelsModel().clear();
  EXPECT_EQ(signals_, (std::vector<std::string>{"removed"}));
  // A cleared analysis takes its image models and, with them, their items.
  signals_.clear();
  model_.getComponentAnalysisModel().clear();
  // One removal for each of the two components; the m/z image is left alone.
  EXPECT_EQ(signals_, (std::vector<std::string>{"removed", "removed"}));
  EXPECT_EQ(kinds(), (std::vector<int>{AbstractViewItem::MZ_IMAGE}));
}

TEST_F(ItemManagerTest, RegionRemovalsInABulkChangeAreEachAnnounced) {
  for (int i = 0; i < 3; ++i) model_.getRegions().add();
  signals_.clear();
  model_.getRegions().beginBulkChange();
  // Index 0 each time, because the remaining regions move up after a removal.
  for (int i = 0; i < 3; ++i) model_.getRegions().removeAt(0);
  model_.getRegions().endBulkChange();
  // Region removals are announced one by one even between start and end. Removed m/z images
  // differ: in a bulk change they are covered by its end alone.
  EXPECT_EQ(signals_, (std::vector<std::string>{"start", "removed", "removed", "removed", "end"}));
  EXPECT_EQ(kinds(), (std::vector<int>{AbstractViewItem::MZ_IMAGE}));
}

TEST_F(ItemManagerTest, RegionItemsFollowTheRegionSettings) {
  // This region is there before the settings change and the preview at the end comes after it, so
  // the loop covers both the update of existing items and the set-up of new ones.
  model_.getRegions().add();
  manager_.setLineWidth(3);
  manager_.setShowRegionBorder(false);
  manager_.setShowRegionInner(true);
  EXPECT_FALSE(manager_.isShowRegionBorder());
  EXPECT_TRUE(manager_.isShowRegionInner());
  model_.getSelectedRegions().add();
  // Item 0 is the m/z image the model starts with, so the region is at 1 and the preview at 2.
  for (const std::size_t i : {1, 2}) {
    const auto& region = dynamic_cast<RegionViewItem&>(*manager_.getItems().at(i));
    EXPECT_EQ(region.getLineWidth(), 3.0) << "item " << i;
    EXPECT_FALSE(region.isBorderVisible()) << "item " << i;
    EXPECT_TRUE(region.isInnerVisible()) << "item " << i;
  }
}

TEST_F(ItemManagerTest, ASwapOfImagesSwapsTheirItemsBehindTheOpticalImage) {
  images().add();
  showOpticalImage("Section");
  signals_.clear();
  // The indices are those of the image list. The manager has to shift them by one for the optical
  // image in front, so items 1 and 2 change places.
  images().swap(0, 1);
  EXPECT_EQ(shownImage(1), images().at(0));
  EXPECT_EQ(shownImage(2), images().at(1));
  EXPECT_EQ(manager_.getItems()[0]->itemType(), AbstractViewItem::REGISTERED_IMAGE);
  // A swap is a single change of order, not a removal followed by an addition, so the items live
  // on.
  EXPECT_EQ(signals_, (std::vector<std::string>{"order"}));
}

TEST_F(ItemManagerTest, ImageRemovalsInABulkChangeAreAnnouncedByItsEnd) {
  for (int i = 0; i < 3; ++i) images().add();
  signals_.clear();
  images().beginBulkChange();
  // Index 1 each time removes the three added images and keeps the first.
  for (int i = 0; i < 3; ++i) images().removeAt(1);
  images().endBulkChange();
  // No "removed" in between, so a listener has to read the item list again when the bulk change
  // ends.
  EXPECT_EQ(signals_, (std::vector<std::string>{"start", "end"}));
  ASSERT_EQ(manager_.getItems().size(), 1U);
  EXPECT_EQ(shownImage(0), images().at(0));

  // Outside a bulk change each removal is announced.
  images().add();
  signals_.clear();
  images().removeAt(1);
  EXPECT_EQ(signals_, (std::vector<std::string>{"removed"}));
}

TEST_F(ItemManagerTest, TheCurrentImageNamesItsItem) {
  images().add();
  QSignalSpy current(&manager_, &ItemManager::currentMzItemChanged);
  images().setCurrentIndex(1);
  ASSERT_EQ(current.count(), 1);
  // Without an optical image, the item of image 1 is item 1. The signal carries the item itself,
  // not its index.
  EXPECT_EQ(current.at(0).at(0).value<AbstractViewItem*>(), manager_.getItems()[1].get());
  images().setCurrentIndex(5);  // no current member
  // An index beyond the two images leaves no current one, and no signal with a null item is sent
  // for it.
  EXPECT_EQ(current.count(), 1);
}

TEST_F(ItemManagerTest, TheCurrentDenoisingDoesNothing) {
  // "None" is already in force, so nothing is rebuilt and not even the start and end of a bulk
  // change are announced.
  manager_.setDenoising("None");
  EXPECT_TRUE(signals_.empty());
}

// The two cases stand on either side of the limit: four items rebuild without a dialog, five with
// one.
struct DenoisingDialogCase {
  const char* name;
  // The number of m/z images in the list, including the one the fixture starts with.
  int images;
  bool dialog;
};

class ItemManagerDenoisingDialogTest : public ItemManagerTest,
                                       public testing::WithParamInterface<DenoisingDialogCase> {};

TEST_P(ItemManagerDenoisingDialogTest, ShowsProgressOnlyForMoreThanFourItems) {
  while (static_cast<int>(images().size()) < GetParam().images) images().add();
  // Every item rebuilds while the dialog is up (or not).
  std::vector<bool> shown;
  for (const auto& item : manager_.getItems()) {
    // The handler runs in the middle of setDenoising, the only moment at which the dialog can be
    // seen.
    QObject::connect(item.get(), &AbstractViewItem::imageChanged,
                     [&shown] { shown.push_back(itemManagerDialogShown()); });
  }
  signals_.clear();
  manager_.setDenoising("Weak Denoising");
  // The length of the vector matters too: as many entries as items means that each rebuilt once,
  // and all must have found the dialog in the same state.
  EXPECT_EQ(shown, std::vector<bool>(GetParam().images, GetParam().dialog));
  EXPECT_EQ(signals_, (std::vector<std::string>{"start", "end"}));
  EXPECT_FALSE(itemManagerDialogShown());
  // The weak setting means a kernel of 3; NewItemsTakeTheCurrentSettings finds 5 for the medium
  // one.
  for (const auto& item : manager_.getItems()) EXPECT_EQ(dynamic_cast<MzViewItem&>(*item).getKernelSize(), 3);
}

INSTANTIATE_TEST_SUITE_P(ItemManager, ItemManagerDenoisingDialogTest,
                         testing::Values(DenoisingDialogCase{"FourItems", 4, false},
                                         DenoisingDialogCase{"FiveItems", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemManagerTest, NewItemsTakeTheCurrentSettings) {
  model_.setInterpolation(true);
  EXPECT_TRUE(dynamic_cast<MzViewItem&>(*manager_.getItems()[0]).getInterpolation());
  manager_.setDenoising("Medium Denoising");
  manager_.setThreeDEnabled(true);
  EXPECT_TRUE(manager_.getItems()[0]->isThreeDEnabled());
  // Added after the three settings, so the new item can have them only if the manager hands them
  // on when it creates an item.
  images().add();
  auto& added = dynamic_cast<MzViewItem&>(*manager_.getItems().back());
  EXPECT_EQ(added.getKernelSize(), 5);
  EXPECT_TRUE(added.getInterpolation());
  EXPECT_TRUE(added.isThreeDEnabled());
}

TEST_F(ItemManagerTest, AnIndexTheListDidNotSignalThrows) {
  // The list holds one image, so index 7 names none. The slot is called directly because the list
  // itself would not signal such an index.
  EXPECT_THAT([this] { manager_.onMzImageModelAdded(7); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("ModelList index out of bounds")));
}

}  // namespace
