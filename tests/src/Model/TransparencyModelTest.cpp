/*
 * Checks the opacity curves that TransparencyModel builds as VTK piecewise functions, along with
 * its setters and its saved state. Transparency is a percentage, and the full opacity is 1 -
 * transparency / 100. A curve either holds that value across the interval or climbs to it along a
 * ramp, and a separate curve cuts out hidden classes. The state is written under the model's name,
 * so the same name is needed to read it back.
 */
#include "src/Model/TransparencyModel.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vtkPiecewiseFunction.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <limits>

#include "tavri/ms/MetaInformation.h"

namespace {

using Interval = TransparencyModel::Interval;

// These give the closest representable neighbours of a value, so a test can require that a bound
// drops to zero within a single step, with no slope.
double transparencyTestBelow(double value) { return std::nextafter(value, -std::numeric_limits<double>::infinity()); }
double transparencyTestAbove(double value) { return std::nextafter(value, std::numeric_limits<double>::infinity()); }

TEST(TransparencyModel, FlatOpacityInsideTheIntervalOnly) {
  TransparencyModel model("Transparency", nullptr);
  model.setTransparency(25);
  auto function = model.getOpacityFunction(Interval(2, 8));
  EXPECT_DOUBLE_EQ(function->GetValue(2), 0.75);
  EXPECT_DOUBLE_EQ(function->GetValue(5), 0.75);
  EXPECT_DOUBLE_EQ(function->GetValue(8), 0.75);
  EXPECT_EQ(function->GetValue(transparencyTestBelow(2)), 0.0);
  EXPECT_EQ(function->GetValue(transparencyTestAbove(8)), 0.0);
  // By default VTK extends the end values of a piecewise function outwards. A curve that simply
  // ended at 2 and 8 would still give 0.75 here.
  EXPECT_EQ(function->GetValue(-100), 0.0);
  EXPECT_EQ(function->GetValue(100), 0.0);

  model.setTransparency(100);
  EXPECT_EQ(model.getOpacityFunction(Interval(2, 8))->GetValue(5), 0.0);
}

TEST(TransparencyModel, RampReachesFullOpacityAtTheClipBound) {
  TransparencyModel model("Transparency", nullptr);
  model.setTransparency(50);
  // The ramp runs from 0 at the lower bound to the full 0.5 at the clip bound 4, so 2 gives 0.5 *
  // 2 / 4 = 0.25. From 4 up to 10 it stays at 0.5.
  auto clipped = model.getOpacityFunction(Interval(0, 10), Interval(0, 4), true);
  EXPECT_NEAR(clipped->GetValue(2), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(clipped->GetValue(4), 0.5);
  EXPECT_DOUBLE_EQ(clipped->GetValue(9), 0.5);
  // A clip range wider than the interval does not stretch the ramp: 5 gives 0.5 * 5 / 10 = 0.25,
  // whereas a ramp from -5 to 20 would give 0.2.
  auto wide = model.getOpacityFunction(Interval(0, 10), Interval(-5, 20), true);
  EXPECT_NEAR(wide->GetValue(5), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(wide->GetValue(10), 0.5);
  // Linear transparency ramps even without the flag.
  model.setLinearTransparency(true);
  EXPECT_NEAR(model.getOpacityFunction(Interval(0, 10))->GetValue(5), 0.25, 1e-12);
}

TEST(TransparencyModel, ZeroWidthIntervalKeepsItsPoint) {
  TransparencyModel model("Transparency", nullptr);
  // Both bounds coincide, yet the point itself must stay opaque while its direct neighbours are
  // already at zero.
  auto function = model.getOpacityFunction(Interval(3, 3));
  EXPECT_DOUBLE_EQ(function->GetValue(3), 1.0);
  EXPECT_EQ(function->GetValue(transparencyTestBelow(3)), 0.0);
  EXPECT_EQ(function->GetValue(transparencyTestAbove(3)), 0.0);
}

TEST(TransparencyModel, HiddenClassBecomesTransparentNeighboursKeepTheirOpacity) {
  TransparencyModel model("Transparency", nullptr);
  // The gap reaches 0.3 to either side of the hidden class, bounds included: 1.7 to 2.3 is
  // transparent, 1.69 and 2.31 are opaque again. Classes 1 and 3 lie well outside it.
  auto function = model.getHiddenClassesOpacityFunction(Interval(0, 5), {2});
  EXPECT_DOUBLE_EQ(function->GetValue(1.69), 1.0);
  EXPECT_DOUBLE_EQ(function->GetValue(2.31), 1.0);
  for (double x : {1.7, 2.0, 2.3}) EXPECT_EQ(function->GetValue(x), 0.0) << x;
  EXPECT_DOUBLE_EQ(function->GetValue(1), 1.0);
  EXPECT_DOUBLE_EQ(function->GetValue(3), 1.0);
}

TEST(TransparencyModel, SettersSignalOnlyChanges) {
  TransparencyModel model("Transparency", nullptr);
  QSignalSpy visible(&model, &TransparencyModel::visibleChanged);
  QSignalSpy transparency(&model, &TransparencyModel::transparencyChanged);
  // Visible and 0 are what a new model starts with, so neither call is a change.
  model.setVisible(true);
  model.setTransparency(0);
  EXPECT_EQ(visible.count() + transparency.count(), 0);
  model.setVisible(false);
  model.setTransparency(std::nanf(""));
  // NaN differs from itself, so setting it again counts as a second change.
  model.setTransparency(std::nanf(""));
  EXPECT_EQ(visible.count(), 1);
  EXPECT_EQ(transparency.count(), 2);
}

TEST(TransparencyModel, BookmarkRoundTripAndExactTrue) {
  TransparencyModel model("Transparency", nullptr);
  model.setVisible(false);
  model.setLinearTransparency(true);
  model.setTransparency(12.5f);
  tavri::ms::MetaInformation state;
  model.saveState(state);
  // The keys are the model's name and the property; the check allows no further entries.
  EXPECT_THAT(state.getValues(), testing::ElementsAre(testing::Pair("Transparency/IsVisible", "false"),
                                                      testing::Pair("Transparency/LinearTransparency", "true"),
                                                      testing::Pair("Transparency/Transparency", "12.5")));
  TransparencyModel restored("Transparency", nullptr);
  restored.restoreState(state);
  EXPECT_FALSE(restored.isVisible());
  EXPECT_TRUE(restored.isLinearTransparency());
  EXPECT_FLOAT_EQ(restored.getTransparency(), 12.5f);

  // Just the exact text "true" is read as true. As a new model is visible, the false below shows
  // that the entry was read and not skipped. The absent transparency entry leaves 0.
  tavri::ms::MetaInformation capitalised(tavri::ms::MetaInformation::Values{{"Transparency/IsVisible", "True"}});
  TransparencyModel fresh("Transparency", nullptr);
  fresh.restoreState(capitalised);
  EXPECT_FALSE(fresh.isVisible());
  EXPECT_EQ(fresh.getTransparency(), 0.0f);
}

}  // namespace
