/*
 * Checks the behaviour that view items share: display and clip modes, the prop groups behind the
 * stack, tile and 3-D views, and the denoising and interpolation mixins. A counting item records
 * how often its hooks run, so a test can tell a real change from a repeated value. The prop group
 * tests fill groups of their own with image actors, plain actors or a text label and read back
 * bounds, positions and flags. Nothing is rendered.
 */
#include "src/ViewManager/ViewItems/AbstractViewItem.h"

#include <vtkActor.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkTextActor3D.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"

namespace {

// The hooks just count or record, so the totals show when the base classes decided to call them.
class CountingViewItem : public AbstractViewItem, public DenoiseableViewItem, public InterpolateableViewItem {
public:
  CountingViewItem() : AbstractViewItem(nullptr, true) {}
  int itemType() const override { return REGION; }
  void rebuild3D() override { ++rebuilds; }
  void update() override {}
  void onDenoisingChanged() override { ++denoisingChanges; }
  void onInterpolationChanged(bool interpolate) override { interpolations.push_back(interpolate); }

  int rebuilds = 0;
  int denoisingChanges = 0;
  // Keeps the arguments in call order, so a run with the wrong value shows up as well as a missing
  // or extra one.
  std::vector<bool> interpolations;
};

// An image actor over a one-pixel-wide image of rows 0 to 10, x from 0 to 4 in world units.
vtkSmartPointer<vtkImageActor> viewItemImageActor() {
  auto image = vtkSmartPointer<vtkImageData>::New();
  // VTK extents include both ends, and the default spacing is 1 with the origin at 0, so the
  // bounds are 0 to 4 and 0 to 10. The pixel values stay unset, as the tests look at geometry and
  // flags alone.
  image->SetExtent(0, 4, 0, 10, 0, 0);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
  auto actor = vtkSmartPointer<vtkImageActor>::New();
  actor->SetInputData(image);
  return actor;
}

// Mode 1 causes the first rebuild, the switch back to Slices the second and clip mode 2 the third.
// Repeated values add none, and neither spelling of Volumes does while mode 1 is set.
TEST(AbstractViewItem, ANewModeRebuildsTheThreeDPropsOnce) {
  CountingViewItem item;
  item.setDisplayMode(1);
  item.setDisplayMode(1);
  EXPECT_EQ(item.rebuilds, 1);
  item.setDisplayMode(QString("volumes"));
  item.setDisplayMode(QString("Volumes"));
  EXPECT_EQ(item.rebuilds, 1);
  item.setDisplayMode(QString("Slices"));
  EXPECT_EQ(item.getDisplayMode(), 0);
  item.setClipMode(2);
  item.setClipMode(2);
  EXPECT_EQ(item.rebuilds, 3);
  EXPECT_THAT(AbstractViewItem::getDisplayModeNames(), testing::ElementsAre("Slices", "Volumes"));
}

TEST(AbstractViewItem, ViewNumbersSelectTheGroupsAndOthersTheStackGroup) {
  CountingViewItem item;
  // Addresses are compared, because equal content would not prove that 7 leads to the very same
  // group.
  EXPECT_EQ(&item.getProps(7), &item.getProps(AbstractViewItem::STACK));
  EXPECT_NE(&item.getProps(AbstractViewItem::TILE), &item.getProps(AbstractViewItem::STACK));
  EXPECT_NE(&item.getProps(AbstractViewItem::THREE_D), &item.getProps(AbstractViewItem::TILE));

  auto actor = viewItemImageActor();
  item.getProps(AbstractViewItem::THREE_D).add(actor);
  EXPECT_TRUE(item.containsProp(actor));
  // The actor is in the 3-D group alone, yet the flag of the empty stack group must change too.
  item.setVisible(true);
  EXPECT_TRUE(item.getProps(AbstractViewItem::STACK).visible);
  EXPECT_EQ(item.getProps(AbstractViewItem::THREE_D).countVisible(), 1);
  item.setVisible(false);
  EXPECT_EQ(item.getProps(AbstractViewItem::THREE_D).countVisible(), 0);
}

TEST(PropGroup, BoundsLeaveRoomBelowForTheTextLabelOnly) {
  PropGroup group;
  group.add(viewItemImageActor());
  auto label = vtkSmartPointer<vtkTextActor3D>::New();
  label->SetInput("m/z");
  // Far left of and above the images, so the bounds would grow to x = -100 or y = 50 if the
  // label's own position counted.
  label->SetPosition(-100, 50, 0);
  const double height = label->GetBounds()[3] - label->GetBounds()[2];
  ASSERT_GT(height, 0);
  // Scales the label to a height of 2. The strip below the images is 1.1 times that, hence the
  // lower y bound of 0 - 2.2.
  label->SetScale(2 / height);
  group.add(label);
  const auto bounds = group.getBounds();
  EXPECT_DOUBLE_EQ(bounds[0], 0);
  EXPECT_DOUBLE_EQ(bounds[1], 4);
  EXPECT_NEAR(bounds[2], -2.2, 1e-9);
  EXPECT_DOUBLE_EQ(bounds[3], 10);

  // The label goes to the lowest x and y of the images, in the strip reserved for it.
  group.setPosition(0, 0, 0, false);
  EXPECT_DOUBLE_EQ(label->GetPosition()[0], 0);
  EXPECT_NEAR(label->GetPosition()[1], 0.0, 1e-9);
}

// A minimum above its maximum tells an empty group from one whose props have no extent, so callers
// must check for it before using the bounds.
TEST(PropGroup, EmptyGroupHasInvertedBounds) {
  const auto bounds = PropGroup().getBounds();
  EXPECT_GT(bounds[0], bounds[1]);
  EXPECT_GT(bounds[4], bounds[5]);
}

TEST(PropGroup, ImageActorsMoveByTheDifferenceToTheirLastOffset) {
  PropGroup group;
  auto image = viewItemImageActor();
  auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  matrix->SetElement(0, 3, 3);
  image->SetUserMatrix(matrix);
  auto other = vtkSmartPointer<vtkActor>::New();
  group.add(image);
  group.add(other);
  // Without the last argument, an image actor moves through its user matrix, whose own x shift of
  // 3 must survive: 3 + 5 = 8, then 8 + (2 - 5) = 5. The plain actor simply gets the position 2.
  group.setPosition(5, 0, 0, false);
  group.setPosition(2, 0, 0, false);
  EXPECT_DOUBLE_EQ(image->GetUserMatrix()->GetElement(0, 3), 3 + 2);
  EXPECT_DOUBLE_EQ(image->GetPosition()[0], 0);
  EXPECT_DOUBLE_EQ(other->GetPosition()[0], 2);

  group.setPosition(7, 1, 0, true);  // image actors placed like any prop
  EXPECT_DOUBLE_EQ(image->GetPosition()[0], 7);
  EXPECT_DOUBLE_EQ(image->GetUserMatrix()->GetElement(0, 3), 5);
}

TEST(PropGroup, VisibilitiesNeedOneBitPerProp) {
  PropGroup group;
  group.add(viewItemImageActor());
  group.add(viewItemImageActor());
  group.setVisible(true);
  // Three bits for two props: the props keep their state, but the group's flag is cleared. A list
  // of the right length is applied bit by bit, and the flag is then set if one of its bits is.
  group.setVisibilities({false, false, true});
  EXPECT_FALSE(group.visible);
  EXPECT_EQ(group.countVisible(), 2);
  group.setVisibilities({false, true});
  EXPECT_TRUE(group.visible);
  EXPECT_EQ(group.props[0]->GetVisibility(), 0);
  EXPECT_EQ(group.countVisible(), 1);
  group.setVisibilities({false, false});
  EXPECT_FALSE(group.visible);
}

TEST(PropGroup, InterpolationReachesImageActorsOnly) {
  PropGroup group;
  auto image = viewItemImageActor();
  group.add(image);
  // A plain actor has no such setting and must be passed over without trouble.
  group.add(vtkSmartPointer<vtkActor>::New());
  group.setInterpolate(true);
  EXPECT_TRUE(image->GetInterpolate());
  group.setInterpolate(false);
  EXPECT_FALSE(image->GetInterpolate());
}

// Both names for no denoising match the initial kernel size of 1, so the hook stays silent. The
// four levels then give four runs, and the return to None the fifth.
TEST(DenoiseableViewItem, LevelsGiveKernelSizesAndTheHookRunsOnChangesOnly) {
  CountingViewItem item;
  item.setDenoising("None");
  item.setDenoising("No Denoising");
  EXPECT_EQ(item.denoisingChanges, 0);
  EXPECT_EQ(item.getKernelSize(), 1);
  const std::vector<std::pair<const char*, int>> levels{
      {"Weak Denoising", 3}, {"Medium Denoising", 5}, {"Strong Denoising", 7}, {"Very Strong Denoising", 9}};
  for (const auto& [name, size] : levels) {
    item.setDenoising(name);
    EXPECT_EQ(item.getKernelSize(), size) << name;
  }
  EXPECT_EQ(item.denoisingChanges, 4);
  item.setDenoising("None");
  EXPECT_EQ(item.getKernelSize(), 1);
  EXPECT_EQ(item.denoisingChanges, 5);
}

// Interpolation starts switched off, so the first call changes nothing; of the four calls, the
// second and the last reach the hook.
TEST(InterpolateableViewItem, TheHookGetsEveryChange) {
  CountingViewItem item;
  item.setInterpolation(false);
  item.setInterpolation(true);
  item.setInterpolation(true);
  item.setInterpolation(false);
  EXPECT_THAT(item.interpolations, testing::ElementsAre(true, false));
}

}  // namespace
