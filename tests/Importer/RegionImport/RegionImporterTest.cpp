// The importer on the grid project with regions made in code: file coordinates reach the
// project's world shifted by (20, 0), so a file region over columns c0..c1 lands on columns
// c0 + 2 .. c1 + 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImporter.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/io/RegionImportData.h"
#include "tests/Importer/RegionImport/RegionImportProject.h"
#include "tests/Importer/RegionImport/RegionImportRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using testing::ElementsAre;
using tavri::ms::io::ImportedRegion;

// Builds a file region with a name, an outline, optional children and optional attribute values.
// The type and area entries are there because a real file carries them, and the first test checks
// that the area is not taken over. The comment and the colour are entries that must arrive
// unchanged.
ImportedRegion regionImporterRegion(const std::string& name, const tavri::ms::PolygonSet& outline,
                                    std::vector<ImportedRegion> subRegions = {},
                                    std::vector<tavri::ms::io::AttributeRegionValueImportPtr> values = {}) {
  tavri::ms::MetaInformation meta;
  meta.setValue("name", name);
  meta.setValue("Color", "#00ff00");
  meta.setValue("type", "Region");
  meta.setValue("Area", "12345");
  meta.setValue("Comment", "from elsewhere");
  return ImportedRegion(outline, meta, std::move(values), std::move(subRegions));
}

// File cells: as the project's cells two columns to the left.
tavri::ms::PolygonSet regionImporterFileCells(int c0, int c1, int r0, int r1) {
  // The subtraction cancels the shift of 20, as a column is 10 wide. Columns 2 to 4 asked for here
  // become file columns 0 to 2, x from -5 to 25, and reach the project at x from 15 to 45, its
  // columns 2 to 4. So a test can use the same numbers for the file region and for the spots it
  // expects.
  return tavri::test::regionImportCells(c0 - 2, c1 - 2, r0, r1);
}

// Gives each test a fresh project in its own folder and a model that is ready except for the
// chosen regions. A test first changes what it needs in the model, then calls choose, then
// importRegions, and reads the outcome from the storage and the recorder.
class RegionImporterTest : public testing::Test {
protected:
  // The storage comes first because the target region is taken from it. The root region is the
  // default target, so that nothing is clipped unless a test sets a smaller one.
  void SetUp() override {
    storage_ = tavri::test::regionImportGridProject(folder_.file("p.tvl"));
    data_ = std::make_shared<tavri::ms::io::RegionImportData>();
    // The encoded bytes are what the first test later expects to find unchanged in the stored
    // image.
    data_->setImage(tavri::test::regionImportPng(tavri::test::regionImportPicture(40, 30)).bytes, ".png");
    // File pixels = file world + (5, 5); pixels to project world: + (15, −5).
    data_->setWorld2Px(tavri::test::regionImportShift(5, 5));
    model_.setStorage(storage_);
    model_.setImportData(data_);
    // This shift follows the one from file world to pixels: x gains 5 + 15 = 20 and y gains 5 - 5
    // = 0. Its inverse is what the stored image must carry.
    model_.setPixelToWorld(tavri::test::regionImportShift(15, -5));
    model_.setFileName("exchange");
    model_.setTargetRegion(storage_->getRootRegion());
  }

  // The synthetic root as the selection page makes it: the chosen regions below, the union of
  // their outlines, red, named as on the target page.
  void choose(std::vector<ImportedRegion> regions, bool createNewRegion) {
    // The union has to be complete before the regions are moved into the root below, as the vector
    // is not usable for this afterwards.
    tavri::ms::PolygonSet outline;
    for (const auto& region : regions) outline.unite(region.getPolygons());
    tavri::ms::MetaInformation meta;
    meta.setValue("Color", "#ff0000");
    meta.setValue("name", "Imported");
    // The root gets no attribute values of its own. Whether it becomes a region of the project or
    // only serves as a holder for its children depends on the flag set next.
    model_.setRoot(ImportedRegion(outline, meta, {}, std::move(regions)));
    model_.setCreateNewRegion(createNewRegion);
  }

  // Asks the storage anew at each call, so a test sees the state after the import and not a list
  // taken earlier.
  std::vector<std::shared_ptr<tavri::ms::OpticalImage>> images() const { return storage_->getOpticalImages(); }
  std::shared_ptr<tavri::ms::Region> find(const std::string& path) const {
    return tavri::test::regionImportFind(storage_, path);
  }

  // Declared first and so destroyed last: the storage, whose project file lies in this folder, and
  // the model that was given it go before the folder does.
  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  tavri::ms::io::RegionImportDataPtr data_;
  RegionImportModel model_;
  tavri::test::RegionImportRecorder callback_;
};

// Covers the whole path with nothing going wrong: outlines are shifted, spots are found by
// outline, the nesting is kept and the image is stored with the spots of the new region.
TEST_F(RegionImporterTest, NewRegionModeMakesOneRedRegionWithTheChosenBelowAndStoresTheImage) {
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3),
                               {regionImporterRegion("A1", regionImporterFileCells(2, 3, 0, 1))}),
          regionImporterRegion("B", regionImporterFileCells(6, 9, 6, 9))},
         true);
  importRegions(model_, callback_);

  EXPECT_TRUE(callback_.errors.empty());
  EXPECT_TRUE(callback_.warnings.empty());
  EXPECT_EQ(callback_.finishedCount, 1);
  // The import groups its changes into one bulk change. It must be closed again on every way out,
  // which is why the failing and cancelled cases check this too.
  EXPECT_FALSE(storage_->isInBulkChange());
  const auto imported = find("Imported");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->getColor(), "#ff0000");
  // A covers 3 columns by 4 rows, 12 spots, and B 4 by 4, 16 spots. A1 lies inside A and adds
  // none.
  EXPECT_EQ(imported->getSpots().size(), 12u + 16u);
  ASSERT_NE(find("Imported/A"), nullptr);
  EXPECT_EQ(find("Imported/A")->getSpots(), tavri::test::regionImportGridSpots(2, 4, 0, 3));
  EXPECT_EQ(find("Imported/A/A1")->getSpots(), tavri::test::regionImportGridSpots(2, 3, 0, 1));
  EXPECT_EQ(find("Imported/B")->getSpots(), tavri::test::regionImportGridSpots(6, 9, 6, 9));
  // The file's meta information, without the object type and the other project's area.
  const auto meta = find("Imported/A")->getMetaInformation();
  EXPECT_EQ(meta.getValue("Color"), "#00ff00");
  EXPECT_EQ(meta.getValue("Comment"), "from elsewhere");
  EXPECT_EQ(find("Imported/A")->getType(), "Region");
  EXPECT_NE(meta.getValue("Area"), "12345");

  ASSERT_EQ(images().size(), 1u);
  const auto image = images()[0];
  EXPECT_EQ(image->getName().toString(), "exchange");
  EXPECT_EQ(image->getImageData().bytes, data_->getImageData());
  // In this mode the image belongs to the new region as a whole, so both hold the same 28 spots.
  EXPECT_EQ(image->getSpots(), imported->getSpots());
  // World to file pixels: the inverse of pixels to world.
  const auto world2Px = image->getWorld2Px();
  // Pixels to world adds (15, -5), so the way back adds (-15, 5). The scale entries stay 1 because
  // the alignment is a pure shift.
  EXPECT_DOUBLE_EQ(world2Px(0, 3), -15);
  EXPECT_DOUBLE_EQ(world2Px(1, 3), 5);
  EXPECT_DOUBLE_EQ(world2Px(0, 0), 1);
  EXPECT_DOUBLE_EQ(world2Px(1, 1), 1);
}

// The synthetic root counts as a region here because it is created in this mode. The exact list
// also rules out a step that is reported twice or left out.
TEST_F(RegionImporterTest, ProgressRisesOneStepPerRegionParentsFirst) {
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3),
                               {regionImporterRegion("A1", regionImporterFileCells(2, 3, 0, 1))}),
          regionImporterRegion("B", regionImporterFileCells(6, 9, 6, 9))},
         true);
  importRegions(model_, callback_);
  // Four regions with the synthetic root: 25 % each.
  EXPECT_THAT(callback_.regionProgresses, ElementsAre(25, 50, 75, 100));
  // Only the first status is tied to a position. The other two may come at any point, so the order
  // of the stages in between is left open.
  EXPECT_EQ(callback_.statuses.front(), "Importing Regions");
  EXPECT_THAT(callback_.statuses, testing::Contains("Building polygon tree"));
  EXPECT_THAT(callback_.statuses, testing::Contains("Importing region"));
}

// Without a new region the synthetic root leaves no trace in the project: its children go straight
// below the target, and its name is not found.
TEST_F(RegionImporterTest, DirectModePutsTheRegionsBelowTheTargetAndTheImageGetsTheirSpots) {
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3)),
          regionImporterRegion("B", regionImporterFileCells(6, 9, 6, 9))},
         false);
  importRegions(model_, callback_);
  EXPECT_EQ(callback_.finishedCount, 1);
  ASSERT_NE(find("A"), nullptr);
  ASSERT_NE(find("B"), nullptr);
  EXPECT_EQ(find("Imported"), nullptr);
  // There is no common region to take the spots from, so the expected list is put together from
  // both: 12 of A and 16 of B.
  tavri::ms::SpotList both = tavri::test::regionImportGridSpots(2, 4, 0, 3);
  both.add(tavri::test::regionImportGridSpots(6, 9, 6, 9).toVector());
  ASSERT_EQ(images().size(), 1u);
  EXPECT_EQ(images()[0]->getSpots(), both);
}

// The target holds columns 0..4; C reaches over columns 3..6 and its sub-region C1 over 5..6.
TEST_F(RegionImporterTest, ARegionIsClippedToItsParentAndASubRegionOutsideTheClippedPartIsSkipped) {
  // The region is made in the project before the import and replaces the root as the target, so
  // its outline becomes the limit for everything that comes in.
  const auto left = storage_->getRootRegion()->createSubRegionWithPolygons(
      "Left", tavri::test::regionImportGridSpots(0, 4, 0, 9), tavri::test::regionImportCells(0, 4, 0, 9));
  model_.setTargetRegion(left);
  choose({regionImporterRegion("C", regionImporterFileCells(3, 6, 2, 3),
                               {regionImporterRegion("C1", regionImporterFileCells(5, 6, 2, 3))})},
         false);
  importRegions(model_, callback_);
  // C1 fails against the clipped C, not against its outline in the file: columns 5 to 6 lie inside
  // C as read, but C ends at column 4 once it is cut to the target. Its parent is kept all the
  // same.
  EXPECT_THAT(callback_.warnings, ElementsAre("No spots for region C1"));
  const auto c = find("Left/C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getSpots(), tavri::test::regionImportGridSpots(3, 4, 2, 3));
  EXPECT_TRUE(c->getSubRegions().empty());
  // The outline is the part of the region inside the target.
  const auto outline = c->getPolygons().getBoundingBox();
  // A cell reaches 5 to each side of its centre, so columns 3 to 4 span x from 25 to 45 and rows 2
  // to 3 span y from 15 to 35.
  EXPECT_DOUBLE_EQ(outline.x, 25);
  EXPECT_DOUBLE_EQ(outline.width, 20);
  EXPECT_DOUBLE_EQ(outline.y, 15);
  EXPECT_DOUBLE_EQ(outline.height, 20);
}

// An outline that catches no spot has a different effect in the two modes, as the failing region
// is the root in one and a single child in the other.
TEST_F(RegionImporterTest, NothingInsideTheTargetReportsWhatWasLeftOut) {
  const auto outside = regionImporterFileCells(20, 22, 0, 1);
  {
    SCOPED_TRACE("new region");
    // The root's outline is that of Far alone, so the root itself gets no spots. With it
    // everything falls away: one warning, then the error, no finish and no image.
    choose({regionImporterRegion("Far", outside)}, true);
    tavri::test::RegionImportRecorder callback;
    importRegions(model_, callback);
    EXPECT_THAT(callback.warnings, ElementsAre("No spots for region Imported"));
    EXPECT_THAT(callback.errors, ElementsAre("None of the regions were imported"));
    EXPECT_EQ(callback.finishedCount, 0);
    EXPECT_TRUE(images().empty());
    EXPECT_FALSE(storage_->isInBulkChange());
  }
  {
    SCOPED_TRACE("direct");
    // Here each child is tried on its own. Far costs two warnings, the reason and the consequence
    // for its subtree, while Near, a single cell, comes in and lets the import finish.
    choose({regionImporterRegion("Far", outside), regionImporterRegion("Near", regionImporterFileCells(2, 2, 0, 0))},
           false);
    // A recorder for each block keeps the messages and the finish count of the first import out of
    // the second.
    tavri::test::RegionImportRecorder callback;
    importRegions(model_, callback);
    EXPECT_THAT(callback.warnings,
                ElementsAre("No spots for region Far", "Far and its subregions have not been imported."));
    EXPECT_TRUE(callback.errors.empty());
    EXPECT_NE(find("Near"), nullptr);
    EXPECT_EQ(callback.finishedCount, 1);
  }
}

// An image marked as known is left alone, but the regions are imported and the import finishes as
// usual.
TEST_F(RegionImporterTest, AKnownImageIsNotStoredAgain) {
  model_.setImageKnown(true);
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3))}, false);
  importRegions(model_, callback_);
  EXPECT_EQ(callback_.finishedCount, 1);
  EXPECT_NE(find("A"), nullptr);
  EXPECT_TRUE(images().empty());
}

TEST_F(RegionImporterTest, ARegionWithoutNameIsSkippedAndTheOthersComeIn) {
  // Only the colour is set, so the region has spots and a valid outline and can fail for nothing
  // but the missing name.
  tavri::ms::MetaInformation nameless;
  nameless.setValue("Color", "#0000ff");
  choose({ImportedRegion(regionImporterFileCells(2, 3, 0, 1), nameless, {},
                         {regionImporterRegion("Orphan", regionImporterFileCells(2, 2, 0, 0))}),
          regionImporterRegion("B", regionImporterFileCells(6, 9, 6, 9))},
         false);
  importRegions(model_, callback_);
  // One warning stands for the whole subtree. Orphan has a name and a spot, yet goes with its
  // parent and is not moved up a level.
  EXPECT_THAT(callback_.warnings, ElementsAre("A region without name and its subregions have not been imported."));
  EXPECT_TRUE(callback_.errors.empty());
  EXPECT_NE(find("B"), nullptr);
  EXPECT_EQ(find("Orphan"), nullptr);
  EXPECT_EQ(storage_->getRootRegion()->getSubRegions().size(), 1u);
  EXPECT_EQ(callback_.finishedCount, 1);
}

TEST_F(RegionImporterTest, ACancelledImportStoresNoImageAndDoesNotFinish) {
  // Set before the import starts, so the cancellation is seen from the first time the importer
  // asks.
  callback_.cancelled = true;
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3))}, false);
  importRegions(model_, callback_);
  EXPECT_EQ(callback_.finishedCount, 0);
  EXPECT_THAT(callback_.warnings,
              ElementsAre("The import was cancelled; the regions imported before stay in the project."));
  EXPECT_TRUE(images().empty());
  // Cancelling must close the bulk change as well, or the project would be left in the middle of
  // it.
  EXPECT_FALSE(storage_->isInBulkChange());
}

// A pin's handle on the pin gives an alignment of scale 0: nothing is made.
TEST_F(RegionImporterTest, AnAlignmentWithoutInverseChangesNothing) {
  tavri::ms::TransformMatrix flat;
  // With both scale entries 0, each pixel falls on the same world point, so there is no way back
  // from world to pixels.
  flat(0, 0) = 0;
  flat(1, 1) = 0;
  model_.setPixelToWorld(flat);
  // The region below carries a value for Stain, which the project lacks. An importer that created
  // attributes before working out the inverse would raise this count.
  const auto attributes = storage_->getAttributeRegions().size();
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3), {},
                               {std::make_shared<tavri::ms::io::AttributeRegionValueImport>(
                                   "Stain", tavri::ms::createAttributeValue(tavri::ms::AttributeRegionValueType::STRING,
                                                                            "HE"))})},
         false);
  // The failure leaves importRegions as an exception and is not turned into a message to the
  // callback, so a caller has to catch it.
  EXPECT_THAT([&] { importRegions(model_, callback_); },
              testing::ThrowsMessage<std::exception>(testing::HasSubstr("Cannot calculate inverse matrix.")));
  EXPECT_TRUE(storage_->getRootRegion()->getSubRegions().empty());
  EXPECT_EQ(storage_->getAttributeRegions().size(), attributes);
  EXPECT_FALSE(storage_->isInBulkChange());
}

// The count takes in the region itself and goes down through all levels: R, S, T and U make 4. The
// outlines are equal on purpose, as only the nesting matters.
TEST_F(RegionImporterTest, CountsTheRegionAndAllBelow) {
  const auto cells = regionImporterFileCells(2, 2, 0, 0);
  const ImportedRegion tree = regionImporterRegion(
      "R", cells, {regionImporterRegion("S", cells, {regionImporterRegion("T", cells)}), regionImporterRegion("U", cells)});
  EXPECT_EQ(countRegions(tree), 4u);
  EXPECT_EQ(countRegions(regionImporterRegion("Alone", cells)), 1u);
}

// Takes the type apart from the text, so that a test can make a value whose type differs from that
// of the project's attribute with the same name.
tavri::ms::io::AttributeRegionValueImportPtr regionImporterValue(const std::string& name,
                                                                tavri::ms::AttributeRegionValueType type,
                                                                const std::string& text) {
  return std::make_shared<tavri::ms::io::AttributeRegionValueImport>(name,
                                                                      tavri::ms::createAttributeValue(type, text));
}

// A value reaches the project's attribute of that name in any letter case, or a new one; a
// value of another type is only logged.
TEST_F(RegionImporterTest, AttributeValuesJoinAttributesOfTheirTypeAndOthersAreLogged) {
  using Type = tavri::ms::AttributeRegionValueType;
  // Both attributes exist before the import: Tissue has the type of the incoming value, Grade does
  // not.
  storage_->addAttributeRegion(tavri::ms::ObjectName("Tissue"), static_cast<std::int32_t>(Type::STRING));
  storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), static_cast<std::int32_t>(Type::NUMBER));
  tavri::test::LogCapture log;
  // The three values take the three ways: tissue finds Tissue in spite of the letter case, Grade
  // is found but has the wrong type, and Stain has to be created.
  choose({regionImporterRegion("A", regionImporterFileCells(2, 4, 0, 3), {},
                               {regionImporterValue("tissue", Type::STRING, "Liver"),
                                regionImporterValue("Grade", Type::STRING, "high"),
                                regionImporterValue("Stain", Type::STRING, "HE")})},
         false);
  importRegions(model_, callback_);
  // A value that does not fit is no error for the user; the region and its other values still come
  // in.
  EXPECT_TRUE(callback_.errors.empty());
  const auto a = find("A");
  ASSERT_NE(a, nullptr);
  const auto tissue = tavri::ms::AttributeRegion::findByName(storage_, "Tissue");
  ASSERT_NE(tissue->getValueOfRegion(*a, false), nullptr);
  EXPECT_EQ(tissue->getValueOfRegion(*a, false)->getName().toString(), "Liver");
  const auto stain = tavri::ms::AttributeRegion::findByName(storage_, "Stain");
  ASSERT_NE(stain, nullptr);
  EXPECT_EQ(stain->getValueOfRegion(*a, false)->getName().toString(), "HE");
  // The number attribute stays without a value for A: the text is neither converted nor stored
  // under a second attribute.
  EXPECT_EQ(tavri::ms::AttributeRegion::findByName(storage_, "Grade")->getValueOfRegion(*a, false), nullptr);
  EXPECT_THAT(log.messages("RegionImporter"),
              ElementsAre("Incompatible attribute value types. TVL-File has type Number and .tvx file has type Text."));
}

}  // namespace
