/*
 * Exercises OutlineFrame through the VTK objects behind its actor: line counts, bounds and points
 * come from the mapper's input, colours from its lookup table. The cases feed it either a
 * six-value box or four x, y corners and check what gets drawn, when a repeated call leaves the
 * drawing alone, and when a colour reaches the table. Modification times stand in for "was
 * redrawn", so a test takes a baseline with outlineDrawn before the call it judges. The last test
 * renders to pixels and needs a display.
 */
#include "src/VtkExtensions/OutlineFrame.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Requires a vtkPolyData as the mapper's input, since SafeDownCast gives null for any other type.
vtkIdType outlineLines(const OutlineFrame& frame) {
  return vtkPolyData::SafeDownCast(frame.getActor()->GetMapper()->GetInput())->GetNumberOfLines();
}

// What the mapper draws changed since `since`: its lines or its colours.
bool outlineChangedSince(const OutlineFrame& frame, vtkMTimeType since) {
  // Strictly greater, so a frame left untouched since the baseline counts as unchanged.
  vtkMapper* mapper = frame.getActor()->GetMapper();
  return mapper->GetInput()->GetMTime() > since || mapper->GetLookupTable()->GetMTime() > since;
}

// Baseline for outlineChangedSince. VTK stamps all objects from one increasing counter, so the
// later of the two times is below that of any following change to either object.
vtkMTimeType outlineDrawn(const OutlineFrame& frame) {
  vtkMapper* mapper = frame.getActor()->GetMapper();
  return std::max(mapper->GetInput()->GetMTime(), mapper->GetLookupTable()->GetMTime());
}

TEST(OutlineFrame, ShowsNothingUntilVisibleAndOutlined) {
  OutlineFrame frame;
  EXPECT_FALSE(frame.getActor()->GetVisibility());
  // Its mapper is made with it, with no line to draw.
  ASSERT_NE(frame.getActor()->GetMapper(), nullptr);
  EXPECT_EQ(outlineLines(frame), 0);
  frame.setVisible(true);
  // Visibility follows the flag alone: the actor is on although there are still no lines.
  EXPECT_TRUE(frame.getActor()->GetVisibility());
  EXPECT_EQ(outlineLines(frame), 0);
}

TEST(OutlineFrame, BoxesWithoutDepthHaveFourLinesAndWithDepthTwelve) {
  OutlineFrame frame;
  // Bounds run xmin, xmax, ymin, ymax, zmin, zmax; z from 3 to 3 is no depth, which leaves one
  // rectangle.
  const double flat[6] = {0, 10, 0, 5, 3, 3};
  frame.setBounds(flat);
  EXPECT_EQ(outlineLines(frame), 4);
  const double deep[6] = {0, 10, 0, 5, 0, 12};
  frame.setBounds(deep);
  EXPECT_EQ(outlineLines(frame), 12);
  // Twelve lines with two end points of their own make 24.
  EXPECT_EQ(frame.getActor()->GetMapper()->GetInput()->GetNumberOfPoints(), 24);  // no shared points
}

TEST(OutlineFrame, CornerZeroIsTheBoxOriginAndOtherIndexesReadIt) {
  OutlineFrame frame;
  frame.setCorners(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(outlineLines(frame), 4);
  // The corners are (1, 2), (3, 4), (5, 6) and (7, 8); index 7 is out of range and falls back to
  // corner zero, at z = 0.
  EXPECT_THAT(frame.getCorner(7), testing::ElementsAre(1, 2, 0));
  const double bounds[6] = {-1, 1, -2, 2, -3, 3};
  frame.setBounds(bounds);
  EXPECT_THAT(frame.getCorner(0), testing::ElementsAre(-1, -2, -3));
  EXPECT_THAT(frame.getCorner(-1), testing::ElementsAre(-1, -2, -3));
  // setBounds replaced corner zero but left corner 2 as setCorners stored it.
  EXPECT_THAT(frame.getCorner(2), testing::ElementsAre(5, 6, 0));
}

TEST(OutlineFrame, ColourTakesEffectWithTheNextOutline) {
  OutlineFrame frame;
  frame.setCorners(0, 0, 1, 0, 1, 1, 0, 1);
  frame.setColor(0, 1, 0, 1);
  double rgba[4];
  // Still the red, half transparent default: setColor alone does not touch the table.
  vtkLookupTable::SafeDownCast(frame.getActor()->GetMapper()->GetLookupTable())->GetTableValue(1, rgba);
  // The table keeps 8 bits per channel.
  EXPECT_THAT(rgba, testing::ElementsAre(1, 0, 0, testing::DoubleNear(0.5, 0.5 / 255)));
  // Identical corners, yet the pending colour forces a refill.
  frame.setCorners(0, 0, 1, 0, 1, 1, 0, 1);
  vtkLookupTable::SafeDownCast(frame.getActor()->GetMapper()->GetLookupTable())->GetTableValue(0, rgba);
  EXPECT_THAT(rgba, testing::ElementsAre(0, 1, 0, 1));
}

TEST(OutlineFrame, TheSameBoxAgainKeepsItsOutlineAndAnyChangeDrawsAnew) {
  OutlineFrame frame;
  const double box[6] = {0, 10, 0, 5, 0, 0};
  frame.setBounds(box);
  vtkMapper* mapper = frame.getActor()->GetMapper();
  vtkMTimeType drawn = outlineDrawn(frame);
  frame.setBounds(box);
  EXPECT_FALSE(outlineChangedSince(frame, drawn));

  // A new box is drawn by the same mapper and table, refilled.
  const double wider[6] = {0, 20, 0, 5, 0, 0};
  frame.setBounds(wider);
  EXPECT_TRUE(outlineChangedSince(frame, drawn));
  EXPECT_EQ(frame.getActor()->GetMapper(), mapper);
  EXPECT_EQ(outlineLines(frame), 4);
  double corner[6];
  frame.getActor()->GetMapper()->GetInput()->GetBounds(corner);
  EXPECT_EQ(corner[1], 20);

  frame.setColor(0, 0, 1, 1);
  // Same box as last drawn; only the colour differs, and that is enough to draw anew.
  frame.setBounds(wider);
  double rgba[4];
  vtkLookupTable::SafeDownCast(frame.getActor()->GetMapper()->GetLookupTable())->GetTableValue(0, rgba);
  EXPECT_THAT(rgba, testing::ElementsAre(0, 0, 1, 1));

  // Corners in between: the box is drawn again.
  frame.setCorners(0, 0, 1, 0, 1, 1, 0, 1);
  // The last box equals this one, but the unit square was drawn since. Were only boxes compared,
  // the largest x would stay 1 instead of 20.
  frame.setBounds(wider);
  EXPECT_EQ(outlineLines(frame), 4);
  frame.getActor()->GetMapper()->GetInput()->GetBounds(corner);
  EXPECT_EQ(corner[1], 20);
}

TEST(OutlineFrame, TheSameCornersAgainKeepTheirOutlineAndAnyChangeDrawsAnew) {
  OutlineFrame frame;
  frame.setCorners(0, 0, 4, 0, 4, 3, 0, 3);
  vtkMTimeType drawn = outlineDrawn(frame);
  frame.setCorners(0, 0, 4, 0, 4, 3, 0, 3);
  EXPECT_FALSE(outlineChangedSince(frame, drawn));

  frame.setCorners(0, 0, 5, 0, 5, 3, 0, 3);
  EXPECT_TRUE(outlineChangedSince(frame, drawn));
  double bounds[6];
  frame.getActor()->GetMapper()->GetInput()->GetBounds(bounds);
  EXPECT_EQ(bounds[1], 5);

  // A fresh baseline, because the widened corners already exceed the old one and would satisfy the
  // next check by themselves.
  drawn = outlineDrawn(frame);
  frame.setColor(0, 0, 1, 1);
  frame.setCorners(0, 0, 5, 0, 5, 3, 0, 3);
  EXPECT_TRUE(outlineChangedSince(frame, drawn));
  double rgba[4];
  vtkLookupTable::SafeDownCast(frame.getActor()->GetMapper()->GetLookupTable())->GetTableValue(0, rgba);
  EXPECT_THAT(rgba, testing::ElementsAre(0, 0, 1, 1));

  // A box in between: the corners are drawn again.
  const double box[6] = {0, 10, 0, 5, 0, 0};
  frame.setBounds(box);
  frame.setCorners(0, 0, 5, 0, 5, 3, 0, 3);
  // Box and corners differ in both extents, 10 by 5 against 5 by 3, so a leftover box would show
  // in either check.
  frame.getActor()->GetMapper()->GetInput()->GetBounds(bounds);
  EXPECT_EQ(bounds[1], 5);
  EXPECT_EQ(bounds[3], 3);
}

TEST(OutlineFrame, DrawsItsLinesInItsColour) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  OutlineFrame frame;
  // Set before the corners, as a colour is only taken up by the outline that follows it.
  frame.setColor(1, 0, 0, 1);
  frame.setCorners(-5, -5, 5, -5, 5, 5, -5, 5);
  frame.setVisible(true);
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(frame.getActor());
  renderer->GetActiveCamera()->ParallelProjectionOn();
  renderer->GetActiveCamera()->SetParallelScale(10);  // 20 world units over 100 pixels
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(true);
  window->AddRenderer(renderer);
  window->SetSize(100, 100);
  renderer->ResetCameraClippingRange(-10, 10, -10, 10, -1, 1);
  window->Render();
  const auto pixel = [&](int x, int y) {
    vtkNew<vtkUnsignedCharArray> rgb;
    // A rectangle of one pixel, read from the back buffer as three bytes.
    window->GetPixelData(x, y, x, y, 0, rgb);
    return std::vector<int>{rgb->GetValue(0), rgb->GetValue(1), rgb->GetValue(2)};
  };
  // The left edge at x = -5 lies at pixel 25; the centre stays background.
  const auto onEdge = pixel(25, 50);
  // The view starts at x = -10 with 5 pixels per unit, so x = -5 is 5 * 5 = 25 pixels in.
  EXPECT_GT(onEdge[0], 200);
  EXPECT_LT(onEdge[1], 50);
  EXPECT_THAT(pixel(50, 50), testing::ElementsAre(0, 0, 0));
}

}  // namespace
