/*
 * Checks that a bookmark stores the central model's state as text in the project and puts it back
 * later. createBookmark() writes the active spot, interval settings, m/z images and regions under
 * the key Model; restoreBookmark() reads them, asks first when the interval width differs, and
 * frames the work with a begin and a restored signal. Tests change the live model between the two
 * calls, so a value that matches afterwards must have come from the bookmark. Damaged or outdated
 * entries are dropped while the rest is restored.
 */
#include "src/Model/TavriLabModel.h"

#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/support/LogCapture.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Interval = MzImageModel::Interval;
using tavri::ms::Quantity;
using tavri::ms::QuantityUnit;

// Turns the intervals into plain pairs, so that their bounds are compared exactly and printed when
// a check fails.
std::vector<std::pair<double, double>> bookmarkTestBounds(const MzImageModel::Range& range) {
  std::vector<std::pair<double, double>> bounds;
  for (const Interval& interval : range) bounds.emplace_back(interval.lower(), interval.upper());
  return bounds;
}

// A project with two m/z images shown; the signals of a restore are recorded in order.
class TavriLabModelBookmarkTest : public testing::Test {
protected:
  void SetUp() override {
    // Eight equal spots, so the spot numbers 0 to 7 are valid in the tests.
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 101, 102, 103},
                                                std::vector<std::vector<float>>(8, {1, 2, 3, 4})));
    storage_ = model_.getStorage();
    model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
    images().at(0)->setMzRange({Interval(100.5, 101.5)});
    // Selecting the group already leaves one image in the list; this adds the second.
    images().add()->setMzRange({Interval(102, 103)});
    QObject::connect(&model_, &TavriLabModel::beginBookmarkRestore, [this] { signals_.push_back("begin"); });
    QObject::connect(&model_, &TavriLabModel::bookmarkRestored, [this] { signals_.push_back("restored"); });
    QObject::connect(&model_, &TavriLabModel::bookmarkCreated, [this] { signals_.push_back("created"); });
  }
  ModelList<MzImageModel>& images() { return model_.getSpectraGroupModel().getMzImageModels(); }
  // Gives one entry for each image in list order, so a comparison notices a missing or extra image
  // as well as a changed range.
  std::vector<std::vector<std::pair<double, double>>> imageBounds() {
    std::vector<std::vector<std::pair<double, double>>> bounds;
    for (std::size_t i = 0; i < images().size(); ++i) {
      bounds.push_back(bookmarkTestBounds(images().at(static_cast<int>(i))->getMzRange()));
    }
    return bounds;
  }

  // Declared before model_ and therefore destroyed after it, so the folder outlives the model
  // using the file.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<std::string> signals_;
};

TEST_F(TavriLabModelBookmarkTest, SavesTheModelsAndSettingsAndRestoresThem) {
  model_.setActiveSpot(0);
  const auto saved = imageBounds();
  // The spaces around the name are trimmed before it is stored.
  auto bookmark = model_.createBookmark("  First ");
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(bookmark->getName().toString(), "First");
  EXPECT_THAT(signals_, testing::ElementsAre("created"));
  EXPECT_FALSE(storage_->isInBulkChange());
  const tavri::ms::MetaInformation info = bookmark->getInfo();
  // The project's interval width, 1.5 Da, centred on each picked interval.
  EXPECT_EQ(info.getValue("Model/SpectraGroup/MzImages/00000/MzRange"), "[100.25,101.75]");
  // The picked 102 to 103 has its centre at 102.5; half the width is 0.75, which gives 101.75 and
  // 103.25.
  EXPECT_EQ(info.getValue("Model/SpectraGroup/MzImages/00001/MzRange"), "[101.75,103.25]");
  EXPECT_EQ(info.getValue("Model/ActiveSpot"), "0");
  EXPECT_EQ(info.getValue("Model/IntervalWidth"), "1.5");
  // Both modes are stored as numbers, so existing bookmarks depend on those numeric values staying
  // the same.
  EXPECT_EQ(info.getValue("Model/IntervalWidthMode"), "1");
  EXPECT_EQ(info.getValue("Model/IntervalProcessingMode"), "0");

  // Moves the model away from the saved state with another spot, another range and one image
  // fewer, so the restore has to rebuild the list and not just its values.
  model_.setActiveSpot(5);
  images().at(0)->setMzRange({Interval(101, 102)});
  images().removeAt(1);
  signals_.clear();
  model_.restoreBookmark(bookmark);
  EXPECT_THAT(signals_, testing::ElementsAre("begin", "restored"));
  // Spot 0 comes back as itself, not as no spot.
  EXPECT_EQ(model_.getActiveSpot(), 0u);
  EXPECT_EQ(imageBounds(), saved);
}

TEST_F(TavriLabModelBookmarkTest, NoActiveSpotComesBackAsNoSpot) {
  auto bookmark = model_.createBookmark("None");
  // A missing spot is stored as its number, 2^64 - 1, and has to survive the way through text
  // without turning into a real spot.
  EXPECT_EQ(bookmark->getInfo().getValue("Model/ActiveSpot"), "18446744073709551615");
  model_.setActiveSpot(3);
  model_.restoreBookmark(bookmark);
  EXPECT_EQ(model_.getActiveSpot(), tavri::ms::NO_SPOT);
}

TEST_F(TavriLabModelBookmarkTest, AWidthOfMoreThanSixDigitsAsksBeforeRestoring) {
  // The width is saved with six significant digits, so 0.1234567 becomes 0.123457. The two no
  // longer compare equal, and the restore treats the bookmark as made with other file properties.
  model_.setIntervalWidth(Quantity(0.1234567, QuantityUnit::DALTON));
  model_.setActiveSpot(1);
  auto bookmark = model_.createBookmark("Rounded");
  EXPECT_EQ(bookmark->getInfo().getValue("Model/IntervalWidth"), "0.123457");
  model_.setActiveSpot(4);
  images().at(0)->setMzRange({Interval(101, 102)});
  signals_.clear();
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::No);
    model_.restoreBookmark(bookmark);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Question");
    EXPECT_EQ(prompts.boxes()[0].text,
              "The bookmark was created with different file properties. It can be loaded only if also the file "
              "properties are restored. Do you want to restore the file properties?");
  }
  // Declining stops the restore before its begin signal: spot, width and images stay as they were,
  // and the cancelled flag is what tells a caller.
  EXPECT_TRUE(signals_.empty());
  EXPECT_TRUE(model_.isBookmarkRestoreCancelled());
  EXPECT_EQ(model_.getActiveSpot(), 4u);
  EXPECT_EQ(model_.getIntervalWidth().getValue(), 0.1234567);
  EXPECT_THAT(imageBounds()[0], testing::ElementsAre(std::make_pair(101.0, 102.0)));

  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Yes);
  model_.restoreBookmark(bookmark);
  EXPECT_EQ(prompts.boxes().size(), 1u);
  EXPECT_THAT(signals_, testing::ElementsAre("begin", "restored"));
  EXPECT_FALSE(model_.isBookmarkRestoreCancelled());
  // Accepting takes over the rounded width from the bookmark, not the 0.1234567 set at the start.
  EXPECT_EQ(model_.getIntervalWidth().getValue(), 0.123457);
  EXPECT_EQ(model_.getActiveSpot(), 1u);
}

TEST_F(TavriLabModelBookmarkTest, WithoutAProjectNoBookmark) {
  model_.clear();
  signals_.clear();
  // Without a project the result is null and no exception is thrown, so a caller has to check it
  // before use.
  EXPECT_EQ(model_.createBookmark("First"), nullptr);
  EXPECT_TRUE(signals_.empty());
}

TEST_F(TavriLabModelBookmarkTest, ABlankNameThrowsAndLeavesNoBulkChangeOpen) {
  // Unlike a missing project, a name made of blanks is reported by an exception.
  EXPECT_THAT([this] { model_.createBookmark(" \t "); },
              testing::Throws<std::exception>(testing::Property(&std::exception::what, testing::HasSubstr("Invalid name"))));
  // The exception must not skip the end of a bulk change, or the project would stay in it.
  EXPECT_FALSE(storage_->isInBulkChange());
  EXPECT_TRUE(storage_->getBookmarks().empty());
  EXPECT_TRUE(signals_.empty());
}

TEST_F(TavriLabModelBookmarkTest, AReversedOrMalformedIntervalIsSkippedAndTheRestRestored) {
  model_.setActiveSpot(2);
  const auto saved = imageBounds();
  auto bookmark = model_.createBookmark("Damaged");
  tavri::ms::MetaInformation info = bookmark->getInfo();
  // Three entries separated by semicolons: one reversed, one without an upper bound and one good.
  // Only 100.5 to 101 remains for this image.
  info.setValue("Model/SpectraGroup/MzImages/00000/MzRange", "[101.5,100.5];[100.5;[100.5,101]");
  info.setValue("Model/SpectraGroup/MzImages/00000/IntensityCropInterval", "[9,1]");
  bookmark->setInfo(info);
  model_.setActiveSpot(6);
  // The undamaged image is changed too, so finding saved[1] again proves that the bad entries of
  // image 0 did not stop its restore.
  images().at(1)->setMzRange({Interval(100, 101)});
  signals_.clear();
  // Has to exist before the restore in order to catch the lines logged during it.
  tavri::test::LogCapture log;
  model_.restoreBookmark(bookmark);
  EXPECT_THAT(signals_, testing::ElementsAre("begin", "restored"));
  EXPECT_THAT(imageBounds(), testing::ElementsAre(testing::ElementsAre(std::make_pair(100.5, 101.0)), saved[1]));
  EXPECT_EQ(model_.getActiveSpot(), 2u);
  EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr("Skipping the m/z interval \"[101.5,100.5]\"")));
  EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr("Skipping the IntensityCropInterval \"[9,1]\"")));
}

// The model, the project and addRegion() come from the base fixture.
class TavriLabModelRegionBookmarkTest : public tavri::test::RegionTestProject {};

TEST_F(TavriLabModelRegionBookmarkTest, ARegionDeletedSinceRestoresWithoutItsModel) {
  const auto kept = addRegion("Kept", {0});
  const auto gone = addRegion("Gone", {1});
  // Gone is added first and takes index 00000, Kept takes 00001. The refused entry leaves no gap
  // after the restore, so Kept is then found at index 0.
  model_.getRegions().add()->setRegion(gone);
  model_.getRegions().add()->setRegion(kept);
  model_.getSelectedRegions().add()->setRegion(kept);
  auto bookmark = model_.createBookmark("Regions");
  EXPECT_TRUE(bookmark->getInfo().hasGroup("Model"));
  EXPECT_FALSE(bookmark->getInfo().getValue("Model/Regions/00001/ID").empty());
  // Removed after the bookmark was made, so the bookmark now holds an ID that the project no
  // longer knows.
  storage_->removeObject(*gone);
  // The deleted region's model is refused with a box; the kept one restores.
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  model_.restoreBookmark(bookmark);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  ASSERT_EQ(model_.getRegions().size(), 1u);
  ASSERT_TRUE(model_.getRegions().at(0)->getRegion());
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), kept->getId());
  // The selection is no part of a bookmark.
  ASSERT_EQ(model_.getSelectedRegions().size(), 1u);
  EXPECT_EQ(model_.getSelectedRegions().at(0)->getRegion()->getId(), kept->getId());
}

}  // namespace
