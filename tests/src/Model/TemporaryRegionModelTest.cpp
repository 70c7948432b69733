/*
 * Checks how TemporaryRegionModel mirrors a stored region: which signals it emits, in what order,
 * and what it returns once a region is shown, replaced, altered or deleted. The fixture writes
 * three signals of one model into a single list, so their order can be compared. setRegion takes a
 * region over, update brings the model in line with the project, and both clear and an update
 * after deletion leave it without spots.
 */
#include "src/Model/TemporaryRegionModel.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/ObjectName.h"
#include "tests/src/Model/RegionTestProject.h"

namespace {

using testing::ElementsAre;

class TemporaryRegionModelTest : public tavri::test::RegionTestProject {
protected:
  // Signal names in the order they arrive; colours by their names.
  void record(TemporaryRegionModel& region) {
    QObject::connect(&region, &TemporaryRegionModel::regionChanged, [this] { order_.push_back("region"); });
    QObject::connect(&region, &TemporaryRegionModel::nameChanged, [this] { order_.push_back("name"); });
    QObject::connect(&region, &TemporaryRegionModel::colorChanged,
                     [this](const QColor& color) { order_.push_back("color " + color.name().toStdString()); });
  }

  // model_ is inherited, so it exists before shown_ is built and is still there when shown_ is
  // destroyed.
  TemporaryRegionModel shown_{"Selected", &model_};
  std::vector<std::string> order_;
};

TEST_F(TemporaryRegionModelTest, ShowingARegionMirrorsItAndAnnouncesRegionColourThenName) {
  const auto region = addRegion("Tumour", {0, 2}, "#00ff00");
  record(shown_);
  shown_.setRegion(region);

  EXPECT_THAT(order_, ElementsAre("region", "color #00ff00", "name"));
  EXPECT_EQ(shown_.getColor(), QColor(Qt::green));
  EXPECT_EQ(region->getColor(), "#00ff00");
  EXPECT_EQ(shown_.getId(), region->getId());
  // The qualified call selects the getName of this base, which gives the name of the region shown.
  EXPECT_EQ(shown_.StorageObjectBasicInformation::getName(), "Tumour");
  EXPECT_EQ(shown_.getFullName(), QString::fromStdString(region->getFullName()));
  EXPECT_THAT(shown_.getSpots().toVector(), ElementsAre(0u, 2u));
  EXPECT_EQ(shown_.getPolygons().size(), region->getPolygons().size());
  EXPECT_EQ(shown_.getRegion(), region);

  // Starts from an empty list again, so that the check below covers the second setRegion alone.
  order_.clear();
  // The same stored region, looked up again.
  shown_.setRegion(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(storage_->getObject(region->getId())));
  EXPECT_TRUE(order_.empty());
}

TEST_F(TemporaryRegionModelTest, AnotherRegionOfTheSameColourAnnouncesNoColour) {
  shown_.setRegion(addRegion("Tumour", {0}, "#ff0000"));
  // Recording starts after the first region is shown, whose colour signal would otherwise be in
  // the list.
  record(shown_);
  shown_.setRegion(addRegion("Stroma", {1}, "#ff0000"));
  EXPECT_THAT(order_, ElementsAre("region", "name"));
  EXPECT_THAT(shown_.getSpots().toVector(), ElementsAre(1u));
}

// The spots are the list the region's handle keeps, not a copy of it; a list handed out stays
// as it was when another region is shown or the model is cleared.
TEST_F(TemporaryRegionModelTest, SpotsAreTheRegionsOwnListAndEachRegionShownBringsItsList) {
  const auto first = addRegion("Tumour", {0, 2}, "#00ff00");
  const auto second = addRegion("Stroma", {1}, "#0000ff");
  // Not null even before a region is shown, so callers can dereference it at once; the same holds
  // after clear.
  EXPECT_TRUE(shown_.getSharedSpots()->empty());
  shown_.setRegion(first);
  const auto firstSpots = shown_.getSharedSpots();
  // Compares pointers, not contents: a copy with equal spots would fail.
  EXPECT_EQ(firstSpots, first->getSharedSpots());
  shown_.setRegion(second);
  EXPECT_EQ(shown_.getSharedSpots(), second->getSharedSpots());
  EXPECT_THAT(shown_.getSpots().toVector(), ElementsAre(1u));
  EXPECT_THAT(firstSpots->toVector(), ElementsAre(0u, 2u));
  shown_.clear();
  EXPECT_TRUE(shown_.getSpots().empty());
  EXPECT_TRUE(shown_.getSharedSpots()->empty());
  EXPECT_THAT(firstSpots->toVector(), ElementsAre(0u, 2u));
}

TEST_F(TemporaryRegionModelTest, ColourWithoutARegionIsKeptSilently) {
  record(shown_);
  shown_.setColor(Qt::blue);
  EXPECT_EQ(shown_.getColor(), QColor(Qt::blue));
  EXPECT_TRUE(order_.empty());
}

TEST_F(TemporaryRegionModelTest, UpdateFollowsTheStoredColourAndNameWhileTheRegionExists) {
  const auto region = addRegion("Tumour", {0, 1}, "#ff0000");
  shown_.setRegion(region);
  record(shown_);
  // With nothing changed, update merely confirms that the region still exists.
  EXPECT_TRUE(shown_.update());
  EXPECT_TRUE(order_.empty());

  region->setColor("#0000ff");
  storage_->renameObject(*region, tavri::ms::ObjectName("Necrosis"));
  EXPECT_TRUE(shown_.update());
  // Name comes before colour here, the reverse of setRegion, and there is no "region" because the
  // same region stays shown.
  EXPECT_THAT(order_, ElementsAre("name", "color #0000ff"));
  EXPECT_EQ(shown_.StorageObjectBasicInformation::getName(), "Necrosis");
}

TEST_F(TemporaryRegionModelTest, UpdateClearsTheModelOfADeletedRegion) {
  const auto region = addRegion("Tumour", {0, 1}, "#00ff00");
  shown_.setRegion(region);
  storage_->removeObject(*region);
  record(shown_);
  // The handle is still held by the test, so the model cannot wait for the object to be destroyed;
  // it has to notice that the project no longer contains it.
  EXPECT_FALSE(shown_.update());
  EXPECT_THAT(order_, ElementsAre("region", "name"));
  EXPECT_TRUE(shown_.isNull());
  EXPECT_FALSE(shown_.getRegion());
  EXPECT_TRUE(shown_.getSpots().empty());
  EXPECT_EQ(shown_.getPolygons().size(), 0u);
  // The colour stays; there is nothing to show it on.
  EXPECT_EQ(shown_.getColor(), QColor(Qt::green));
}

TEST_F(TemporaryRegionModelTest, ARegionWithoutStoredColourShowsAnInvalidOne) {
  // No colour is passed. The invalid QColor lets callers tell a missing colour from black.
  shown_.setRegion(addRegion("Tumour", {0}));
  EXPECT_FALSE(shown_.getColor().isValid());
}

}  // namespace
