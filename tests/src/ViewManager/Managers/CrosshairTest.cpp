/*
 * Tests one crosshair without a manager or model, reading the result back from its VTK actor:
 * bounds, line count, lookup table and visibility. Changes of size, position and visibility show
 * up in the geometry, while the 3-D flag waits for the next such change.
 */
#include "src/ViewManager/Managers/Crosshair.h"

#include <vtkActor.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace {

// Copies the six values, ordered as lower and upper bound of x, y and z, out of the array the
// actor owns, so that two states can be compared.
std::array<double, 6> crosshairBounds(const Crosshair& crosshair) {
  const double* bounds = crosshair.getActor()->GetBounds();
  return {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]};
}

TEST(CrosshairTest, StartsHiddenRedAndTwoPixelsWide) {
  const Crosshair crosshair;
  EXPECT_FALSE(crosshair.isVisible());
  EXPECT_FALSE(crosshair.getActor()->GetVisibility());
  EXPECT_EQ(crosshair.getActor()->GetProperty()->GetLineWidth(), 2.0f);
  EXPECT_EQ(crosshair.getColor(), (std::array<double, 3>{1, 0, 0}));
}

TEST(CrosshairTest, LinesRunThroughTheCentre) {
  Crosshair crosshair;
  crosshair.setSize(5, 3, 2);
  crosshair.setPosition(10, 20, 1);
  // The size is the reach to each side of the centre: x is 10 ± 5, y is 20 ± 3. The z reach of 2
  // is ignored while the crosshair is flat, so both z bounds are 1.
  EXPECT_EQ(crosshairBounds(crosshair), (std::array<double, 6>{5, 15, 17, 23, 1, 1}));
  auto* lines = vtkPolyData::SafeDownCast(crosshair.getActor()->GetMapper()->GetInput());
  EXPECT_EQ(lines->GetNumberOfLines(), 2);
  // The z line comes with the next change after the flag.
  crosshair.setThreeD(true);
  EXPECT_EQ(crosshairBounds(crosshair)[4], 1.0);
  crosshair.setVisible(true);
  // Now z is 1 ± 2, from -1 to 3; setVisible was the change that rebuilt the lines.
  EXPECT_EQ(crosshairBounds(crosshair), (std::array<double, 6>{5, 15, 17, 23, -1, 3}));
  EXPECT_TRUE(crosshair.getActor()->GetVisibility());
}

TEST(CrosshairTest, ColourIsClampedAndPaintsEveryLine) {
  Crosshair crosshair;
  crosshair.setColor(1.5, -0.2, 2);
  EXPECT_EQ(crosshair.getColor(), (std::array<double, 3>{1, 0, 1}));
  auto* table = vtkLookupTable::SafeDownCast(crosshair.getActor()->GetMapper()->GetLookupTable());
  ASSERT_NE(table, nullptr);
  // Both table entries must carry the colour, or one of the lines would keep the old one.
  for (const vtkIdType entry : {0, 1}) {
    double rgba[4];
    table->GetTableValue(entry, rgba);
    EXPECT_THAT(rgba, testing::ElementsAre(1, 0, 1, 1)) << "entry " << entry;
  }
}

TEST(CrosshairTest, ASizeOfTwoValuesKeepsTheSizeButRebuilds) {
  Crosshair crosshair;
  crosshair.setSize(4, 4, 0);
  vtkMapper* before = crosshair.getActor()->GetMapper();
  crosshair.setSize(std::vector<double>{7, 7});
  EXPECT_EQ(crosshair.getSize(), (std::array<double, 3>{4, 4, 0}));
  // The short vector is ignored as a size, yet the actor has a new mapper, so a mapper pointer
  // held over a setSize call goes stale.
  EXPECT_NE(crosshair.getActor()->GetMapper(), before);
  crosshair.setSize(std::vector<double>{7, 8, 9});
  EXPECT_EQ(crosshair.getSize(), (std::array<double, 3>{7, 8, 9}));
}

TEST(CrosshairTest, CopiesShareTheActor) {
  Crosshair crosshair;
  Crosshair copy = crosshair;
  copy.setVisible(true);
  EXPECT_EQ(copy.getActor(), crosshair.getActor());
  // Only the copy was made visible; the original shows it because both hold one actor.
  EXPECT_TRUE(crosshair.getActor()->GetVisibility());
}

}  // namespace
