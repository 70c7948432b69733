#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/DuplicatedAttributeException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/migration/AttributeRegionMigration.h"
#include "tavri/ms/storage/migration/AttributeRegionPolygonMigration.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::migration {
namespace {

using testing::ElementsAre;

// A closed square of the given corner and size, as an outline.
PolygonSet attributeMigrationSquare(double x, double y, double size) {
  PolygonSet polygons;
  polygons.addPolygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
  return polygons;
}

class AttributeMigrationSteps : public testing::Test {
protected:
  test::OpenedProject open(test::TestProject project) { return test::openProject(project.write()); }
  test::TestProject project() {
    return test::TestProject(dir_.file("p.tvl"))
        .spots(3, 2)
        .region("/Regions", "A", "A", {0, 1})
        .region("/Regions/A", "B", "B", {1})
        .region("/Regions", "C", "C", {4});
  }

  test::TempDir dir_;
};

TEST_F(AttributeMigrationSteps, EveryRegionGetsItsDateFromItsOwnMetaValue) {
  auto opened = open(project());
  const auto storage = opened.storage;
  // Distinct dates, so that each region's value shows where it came from.
  storage->getObject("A")->setMetaValue("Date", "18-01-02 03:04:05");
  storage->getObject("B")->setMetaValue("Date", "19-05-06 07:08:09");
  AttributeRegionMigration step(storage);
  EXPECT_TRUE(step.isNeeded());
  EXPECT_TRUE(step.apply());
  EXPECT_FALSE(step.isNeeded());

  const auto date = AttributeRegion::findByName(storage, "Date");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->getMetaValue("Color"), "#0000ff");
  EXPECT_TRUE(date->hasFlag(PREDEFINED));
  const auto valueName = [&](const std::string& id) {
    const auto region = std::dynamic_pointer_cast<Region>(storage->getObject(id));
    const auto value = date->getValueOfRegion(*region, false);
    return value ? value->getName().toString() : std::string("(none)");
  };
  EXPECT_EQ(valueName("Regions"), "2017-03-15 10:22:33");
  EXPECT_EQ(valueName("A"), "2018-01-02 03:04:05");
  EXPECT_EQ(valueName("B"), "2019-05-06 07:08:09");
  EXPECT_EQ(valueName("C"), "2017-03-15 10:22:33");
  // Two values: the root and C share one date.
  EXPECT_EQ(date->getValues().size(), 3u);
}

TEST_F(AttributeMigrationSteps, AnExistingDateAttributeNeedsNothing) {
  auto opened = open(project().attribute("date-id", "Date", 3));
  EXPECT_FALSE(AttributeRegionMigration(opened.storage).isNeeded());
}

TEST_F(AttributeMigrationSteps, AUsersAttributeOfTheNameInOtherCaseStopsTheStep) {
  auto opened = open(project().attribute("user", "DATE", 2));
  AttributeRegionMigration step(opened.storage);
  EXPECT_TRUE(step.isNeeded());
  EXPECT_THAT([&] { step.apply(); }, testing::ThrowsMessage<DuplicatedAttributeException>(
                                         testing::StrEq("Attribute Date has been already added.")));
}

TEST_F(AttributeMigrationSteps, AttributesWithValuesGetTheirOutlines) {
  auto opened = open(project()
                         .attribute("tissue", "Tissue", 2)
                         .attributeValue("tissue", "kidney", "kidney", {"A", "C"})
                         .attribute("empty", "Empty", 2)
                         .attribute("drawn", "Drawn", 2)
                         .attributeValue("drawn", "yes", "yes", {"A"}));
  const auto storage = opened.storage;
  storage->setPolygons(*storage->getObject("A"), attributeMigrationSquare(0, 0, 2));
  storage->setPolygons(*storage->getObject("C"), attributeMigrationSquare(1, 1, 2));
  const PolygonSet drawn = attributeMigrationSquare(10, 10, 1);
  storage->setPolygons(*storage->getObject("drawn"), drawn);

  AttributeRegionPolygonMigration step(storage);
  EXPECT_TRUE(step.isNeeded());
  EXPECT_TRUE(step.apply());
  EXPECT_FALSE(step.isNeeded());
  // The union of the two overlapping squares: one outline of eight corners.
  const PolygonSet kidney = storage->getPolygons(*storage->getObject("kidney"));
  ASSERT_EQ(kidney.size(), 1u);
  EXPECT_EQ(kidney.getPolygon(0).size(), 8u);
  EXPECT_EQ(test::dumpPolygonSet(storage->getPolygons(*storage->getObject("tissue"))),
            test::dumpPolygonSet(kidney));
  // Left alone: an attribute without values, and one that has an outline.
  EXPECT_TRUE(storage->getPolygons(*storage->getObject("empty")).empty());
  EXPECT_TRUE(storage->getPolygons(*storage->getObject("yes")).empty());
  EXPECT_EQ(test::dumpPolygonSet(storage->getPolygons(*storage->getObject("drawn"))),
            test::dumpPolygonSet(drawn));
}

TEST_F(AttributeMigrationSteps, AnAttributeWithoutValuesDoesNotMakeTheStepNeeded) {
  auto opened = open(project().attribute("empty", "Empty", 2));
  EXPECT_FALSE(AttributeRegionPolygonMigration(opened.storage).isNeeded());
}

// Values carried only by regions without outlines: nothing to unite, so the step is not
// needed (it would otherwise rewrite the values on every open and never be done).
TEST_F(AttributeMigrationSteps, ValuesOfRegionsWithoutOutlinesDoNotMakeTheStepNeeded) {
  auto opened = open(project()
                         .attribute("tissue", "Tissue", 2)
                         .attributeValue("tissue", "kidney", "kidney", {"A", "C"}));
  AttributeRegionPolygonMigration step(opened.storage);
  EXPECT_FALSE(step.isNeeded());
  opened.storage->setPolygons(*opened.storage->getObject("C"), attributeMigrationSquare(1, 1, 2));
  EXPECT_TRUE(step.isNeeded());
  EXPECT_TRUE(step.apply());
  EXPECT_FALSE(step.isNeeded());
}

// A member link to a region deleted by other means is no region to look at.
TEST_F(AttributeMigrationSteps, AValueLinkingToARegionThatIsGoneIsCheckedByItsOtherRegions) {
  auto opened = open(project()
                         .attribute("tissue", "Tissue", 2)
                         .attributeValue("tissue", "kidney", "kidney", {"A", "gone"}));
  AttributeRegionPolygonMigration step(opened.storage);
  EXPECT_FALSE(step.isNeeded());
  opened.storage->setPolygons(*opened.storage->getObject("A"), attributeMigrationSquare(1, 1, 2));
  EXPECT_TRUE(step.isNeeded());
}

}  // namespace
}  // namespace tavri::ms::storage::migration
