/*
 * Drives a colour bar against a real model whose project holds five spectra with one intensity
 * each, 0 to 1000. The checks run both ways: changes to the model must reach the bar's table,
 * sliders and title, and events raised on its sliders or button must end up in the model's
 * intervals. The fixture wires storage, model, bar and view together but selects no m/z range, so
 * a test that needs data calls load() first. One test compares rendered pixels and is skipped
 * without a display; the others read the state of the VTK objects.
 */
#include "src/VtkExtensions/vtkSlidableColorbar.h"

#include <QSignalSpy>
#include <boost/numeric/interval.hpp>
#include <vtkActor2D.h>
#include <vtkButtonWidget.h>
#include <vtkCell.h>
#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkLookupTable.h>
#include <vtkMapper2D.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkScalarBarActor.h>
#include <vtkSliderWidget.h>
#include <vtkTextMapper.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Common/MzIntervalDisplay.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/VtkExtensions/vtkOwnSliderRepresentation2D.h"
#include "tavri/ms/IStorage.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Interval = MzImageModel::Interval;

// The cast is unchecked, so it holds only for sliders whose representation is a
// vtkOwnSliderRepresentation2D, as the bar's are taken to be here.
vtkOwnSliderRepresentation2D* colourbarRepresentation(vtkSliderWidget* slider) {
  return static_cast<vtkOwnSliderRepresentation2D*>(slider->GetRepresentation());
}

// The percentage label of a slider.
vtkActor2D* colourbarLabel(vtkSliderWidget* slider) {
  // The label is found by its content: among the slider's 2D props, it is the text actor whose
  // text contains a percent sign. A slider without such a text yields null, and the rendering test
  // uses the result unchecked, so the label text must be set before the call.
  vtkNew<vtkPropCollection> props;
  colourbarRepresentation(slider)->GetActors2D(props);
  props->InitTraversal();
  while (vtkProp* prop = props->GetNextProp()) {
    auto* actor = vtkActor2D::SafeDownCast(prop);
    // SafeDownCast gives null for a prop of another type, so the actor is tested before its mapper
    // is asked for.
    auto* text = actor == nullptr ? nullptr : vtkTextMapper::SafeDownCast(actor->GetMapper());
    if (text != nullptr && text->GetInput() != nullptr &&
        std::string(text->GetInput()).find('%') != std::string::npos) {
      return actor;
    }
  }
  return nullptr;
}

// A rendered channel (0 to 255) near the value: blending and rounding move it a little.
testing::Matcher<int> colourbarNear(int value) {
  // For 191 this accepts 167 to 215. Near the ends of the channel one limit drops out: 0xfc is
  // 252, so only the lower limit of 228 matters.
  return testing::AllOf(testing::Ge(value - 24), testing::Le(value + 24));
}

// One m/z image whose intensities run over [0, 1000], shown by a bar in an 800 × 600 view.
class SlidableColorbarTest : public testing::Test {
protected:
  void SetUp() override {
    // One m/z, 100, and five spectra with one intensity each. The storage has to be set first,
    // because the next line reads the spectra groups back from it.
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{0}, {250}, {500}, {750}, {1000}}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    bar_.setSpectraGroupModel(&model_.getSpectraGroupModel());
    bar_.setRenderer(view_.getRenderer());
  }

  // Looks the current model up on each call. It is dereferenced unchecked, so it relies on the
  // spectra group that SetUp sets.
  MzImageModel& image() { return *model_.getSpectraGroupModel().getMzImageModels().getCurrentModel(); }
  // The range 99 to 101 encloses the project's only m/z, 100, so the image takes all five
  // intensities and its data range becomes [0, 1000].
  void load() { image().setMzRange({Interval(99, 101)}); }
  // The bar switched on in the view, as a view sets it up.
  void showInView() {
    interactor_->SetRenderWindow(view_.getWindow());
    bar_.setInteractor(interactor_);
    bar_.enable();
  }

  // Members are destroyed in reverse order: the bar goes before the interactor, view and model it
  // was given, and the folder goes last, after the model that has the project open.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  tavri::test::OffscreenView view_{800, 600, {0, 0, 0}};
  vtkNew<vtkRenderWindowInteractor> interactor_;
  vtkSlidableColorbar bar_;
};

TEST_F(SlidableColorbarTest, LayoutForAnEightHundredPixelWindow) {
  bar_.updateLayout();
  // A quarter of 800 is 200. The left edge is 800 - 200 - 24 = 576, and the actor is 4 pixels
  // wider than the bar, 204.
  EXPECT_EQ(bar_.getBarWidth(), 200.0);
  const double* position = bar_.getScalarBar()->GetPositionCoordinate()->GetValue();
  EXPECT_EQ(position[0], 576.0);
  EXPECT_EQ(position[1], 32.0);
  const double* size = bar_.getScalarBar()->GetPosition2Coordinate()->GetValue();
  EXPECT_EQ(size[0], 204.0);
  EXPECT_EQ(size[1], 52.0);
  // Scale sliders along the bar's bottom, crop sliders a handle below its top.
  auto* scale = colourbarRepresentation(bar_.getScaleLowerSlider());
  // The slider line starts half a 16-pixel handle before the bar, 576 - 8 = 568, and ends at the
  // bar's right edge, 576 + 200 = 776. The crop line lies at 32 + 52 - 16 = 68.
  EXPECT_EQ(scale->GetPoint1Coordinate()->GetValue()[0], 568.0);
  EXPECT_EQ(scale->GetPoint2Coordinate()->GetValue()[0], 776.0);
  EXPECT_EQ(scale->GetPoint1Coordinate()->GetValue()[1], 32.0);
  EXPECT_EQ(colourbarRepresentation(bar_.getCropUpperSlider())->GetPoint2Coordinate()->GetValue()[1], 68.0);
  // Handle sizes are fractions of the window, so length is divided by its width and width by its
  // height to get 16 pixels both ways.
  EXPECT_DOUBLE_EQ(scale->GetSliderLength(), 16.0 / 800);
  EXPECT_DOUBLE_EQ(scale->GetSliderWidth(), 16.0 / 600);
}

TEST_F(SlidableColorbarTest, ShowsForAVisibleImageWithDataOnceEnabled) {
  showInView();
  EXPECT_FALSE(bar_.getScalarBar()->GetVisibility());  // nothing loaded yet
  // Nothing is called on the bar from here on: it has to appear, and below to hide and return,
  // through the model's signals alone.
  load();
  EXPECT_TRUE(bar_.getScalarBar()->GetVisibility());
  EXPECT_TRUE(bar_.getScaleLowerSlider()->GetRepresentation()->GetVisibility());
  EXPECT_TRUE(bar_.getAutoButton()->GetEnabled());

  image().getTransparencyModel()->setVisible(false);
  EXPECT_FALSE(bar_.getScalarBar()->GetVisibility());
  image().getTransparencyModel()->setVisible(true);
  EXPECT_TRUE(bar_.getScalarBar()->GetVisibility());

  // Disabled: hidden, but the widgets stay switched on until the next interactor.
  bar_.disable();
  EXPECT_FALSE(bar_.getScalarBar()->GetVisibility());
  EXPECT_FALSE(bar_.getCropLowerSlider()->GetRepresentation()->GetVisibility());
  EXPECT_FALSE(bar_.getAutoButton()->GetRepresentation()->GetVisibility());
  EXPECT_TRUE(bar_.getCropLowerSlider()->GetEnabled());
  bar_.setInteractor(nullptr);
  EXPECT_FALSE(bar_.getCropLowerSlider()->GetEnabled());
}

TEST_F(SlidableColorbarTest, TableShowsTheMapOverTheWholeDataRange) {
  load();
  // The scale is narrower than the data on purpose: the table must still span 0 to 1000, with the
  // map's colours squeezed into 250 to 750.
  image().setIntensityScaleInterval(Interval(250, 750));
  auto* table = bar_.getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 256);
  EXPECT_EQ(table->GetTableRange()[0], 0.0);
  EXPECT_EQ(table->GetTableRange()[1], 1000.0);
  const auto colours = image().getColorMapModel()->getColorTransferFunction(Interval(250, 750));
  for (const vtkIdType entry : {0, 128, 255}) {
    double expected[3];
    // Entry b stands for the intensity b * 1000 / 255, so entry 128 is about 502. The tolerance is
    // half a step of an 8-bit channel.
    colours->GetColor(entry * 1000.0 / 255, expected);
    double rgba[4];
    table->GetTableValue(entry, rgba);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c], expected[c], 0.5 / 255) << "entry " << entry;
    EXPECT_EQ(rgba[3], 1.0);
  }
  // The scale sliders take the bar's colours at the intensities 0 and 255.
  double lowest[3];
  table->GetColor(0, lowest);
  const double* slider = colourbarRepresentation(bar_.getScaleLowerSlider())->GetSliderProperty()->GetColor();
  for (int c = 0; c < 3; ++c) EXPECT_EQ(slider[c], lowest[c]);
}

// The slider is given as a getter because the cases are built before any bar exists. The crop flag
// decides whether both intervals mean the crop or the scale interval.
struct ColourbarDrag {
  const char* name;
  std::function<vtkSliderWidget*(vtkSlidableColorbar&)> dragged;
  double to;
  Interval before;  // scale or crop interval before the drag
  Interval written;
  bool crop;
};

class SlidableColorbarDragTest : public SlidableColorbarTest, public testing::WithParamInterface<ColourbarDrag> {};

// A slider never pushes the other: the other bound moves to 1000 / 256 = 3.90625 beyond it.
TEST_P(SlidableColorbarDragTest, WritesTheDraggedBoundAndMovesTheOtherBeyondIt) {
  const auto& drag = GetParam();
  load();
  if (drag.crop) {
    image().setIntensityCropInterval(drag.before);
  } else {
    image().setIntensityScaleInterval(drag.before);
  }
  vtkSliderWidget* slider = drag.dragged(bar_);
  // A mouse drag moves the representation and then raises InteractionEvent on the widget. Doing
  // both by hand in that order needs no window.
  colourbarRepresentation(slider)->SetValue(drag.to);
  slider->InvokeEvent(vtkCommand::InteractionEvent);
  const Interval written = drag.crop ? image().getIntensityCropInterval() : image().getIntensityScaleInterval();
  // Exact comparison works because 3.90625 is a binary fraction: 700 + 3.90625 and 100 - 3.90625
  // carry no rounding error.
  EXPECT_EQ(written.lower(), drag.written.lower());
  EXPECT_EQ(written.upper(), drag.written.upper());
  // The model's signal put both sliders on the stored interval.
  auto* lower = colourbarRepresentation(drag.crop ? bar_.getCropLowerSlider() : bar_.getScaleLowerSlider());
  auto* upper = colourbarRepresentation(drag.crop ? bar_.getCropUpperSlider() : bar_.getScaleUpperSlider());
  EXPECT_EQ(lower->GetValue(), drag.written.lower());
  EXPECT_EQ(upper->GetValue(), drag.written.upper());
}

// Four cases drag a bound past the other: the lower to 700 over an upper of 500 gives [700,
// 703.90625]. ScaleLowerBelowUpper does not cross, so its upper bound stays at 500.
INSTANTIATE_TEST_SUITE_P(
    Colourbar, SlidableColorbarDragTest,
    testing::Values(
        ColourbarDrag{
            "ScaleLowerAboveUpper", &vtkSlidableColorbar::getScaleLowerSlider, 700, {0, 500}, {700, 703.90625}, false},
        ColourbarDrag{
            "ScaleLowerBelowUpper", &vtkSlidableColorbar::getScaleLowerSlider, 300, {0, 500}, {300, 500}, false},
        ColourbarDrag{
            "ScaleUpperBelowLower", &vtkSlidableColorbar::getScaleUpperSlider, 100, {400, 800}, {96.09375, 100}, false},
        ColourbarDrag{
            "CropLowerAboveUpper", &vtkSlidableColorbar::getCropLowerSlider, 900, {0, 500}, {900, 903.90625}, true},
        ColourbarDrag{
            "CropUpperBelowLower", &vtkSlidableColorbar::getCropUpperSlider, 200, {400, 1000}, {196.09375, 200}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlidableColorbarTest, ZeroWidthIntervalsChangeNothing) {
  load();
  auto* lower = colourbarRepresentation(bar_.getScaleLowerSlider());
  // The spy starts after load(), so the updates that loading causes are not counted. The slots are
  // then called directly, past the model, and the range, value and table from loading must
  // survive.
  QSignalSpy updates(&bar_, &vtkSlidableColorbar::updateView);
  bar_.onIntensityIntervalChanged(Interval(5, 5));
  bar_.onIntensityScaleIntervalChanged(Interval(5, 5));
  bar_.onIntensityCropIntervalChanged(Interval(5, 5));
  EXPECT_EQ(lower->GetMinimumValue(), 0.0);
  EXPECT_EQ(lower->GetMaximumValue(), 1000.0);
  EXPECT_EQ(lower->GetValue(), 0.0);
  EXPECT_EQ(bar_.getLookupTable()->GetTableRange()[1], 1000.0);
  EXPECT_EQ(updates.count(), 0);
}

TEST_F(SlidableColorbarTest, TitleNamesTheIntervals) {
  // Before loading there is no m/z range to name, so the title is the bare prefix with its
  // trailing space.
  bar_.onMzRangeChanged();
  EXPECT_STREQ(bar_.getScalarBar()->GetTitle(), "Intensity [arb. unit] ");
  load();
  // The expected text comes from the same formatter, with the model's unit and precision, so the
  // test checks that the bar uses them, not how an interval is spelled.
  const MzIntervalDisplay display(image().getMzRange(), model_.getIntervalWidth().getUnit(),
                                  model_.getDisplayPrecision());
  EXPECT_EQ(std::string(bar_.getScalarBar()->GetTitle()), "Intensity [arb. unit] " + display.toString().toStdString());
}

TEST_F(SlidableColorbarTest, AutoButtonAppliesTheHotSpotRemoval) {
  load();
  // A scale unlike the expected result is set first, so that the button's write shows as a change.
  image().setIntensityScaleInterval(Interval(0, 10));
  bar_.getAutoButton()->InvokeEvent(vtkCommand::StateChangedEvent);
  const auto [low, high] = image().getQuantiles();
  const Interval expected = MzImageModel::quantileInterval({0, 250, 500, 750, 1000}, low, high);
  EXPECT_EQ(image().getIntensityScaleInterval().lower(), expected.lower());
  EXPECT_EQ(image().getIntensityScaleInterval().upper(), expected.upper());
}

TEST_F(SlidableColorbarTest, RendersSlidersWithPercentLabelsAndTheButton) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  load();
  // Labels are shares of the data range: 250 of 1000 is 25%, the upper crop bound 100%, and the
  // untouched lower scale bound 0%.
  image().setIntensityCropInterval(Interval(250, 1000));
  showInView();
  view_.render();
  EXPECT_EQ(colourbarRepresentation(bar_.getCropLowerSlider())->GetLabelText(), "25%");
  EXPECT_EQ(colourbarRepresentation(bar_.getCropUpperSlider())->GetLabelText(), "100%");
  EXPECT_EQ(colourbarRepresentation(bar_.getScaleLowerSlider())->GetLabelText(), "0%");
  // The button's picture left of the bar (x 535 to 600, y 34 to 50; the square picture keeps
  // its aspect): the yellow star of its wand; the bar's map from blue at the left to red at
  // the right.
  EXPECT_THAT(view_.pixel(546, 46),
              testing::ElementsAre(colourbarNear(0xfc), colourbarNear(0xe9), colourbarNear(0x4f)));
  // Four pixels left of the picture's area, so this is plain background and is compared exactly.
  EXPECT_THAT(view_.pixel(531, 42), testing::ElementsAre(0, 0, 0));
  // Both samples lie 4 pixels inside the bar's ends at x 576 and 776. Row 43 is clear of the scale
  // markers below 32 and of the crop markers, which reach from 68 down to 52.
  const auto left = view_.pixel(580, 43);
  const auto right = view_.pixel(772, 43);
  EXPECT_GT(left[2], 100);
  EXPECT_LT(left[0], 40);
  EXPECT_GT(right[0], 100);
  EXPECT_LT(right[2], 40);
  // Crop markers hang from their line (y 68), scale markers stand below theirs (y 32); the
  // 25 % marker is centred on x 626, the 0 % marker on x 576.
  EXPECT_THAT(view_.pixel(626, 58), testing::ElementsAre(colourbarNear(191), colourbarNear(191), colourbarNear(191)));
  double lowest[3];
  bar_.getLookupTable()->GetColor(0, lowest);
  EXPECT_THAT(view_.pixel(576, 22), testing::ElementsAre(colourbarNear(static_cast<int>(lowest[0] * 255)),
                                                         colourbarNear(static_cast<int>(lowest[1] * 255)),
                                                         colourbarNear(static_cast<int>(lowest[2] * 255))));
  // Their labels: above the crop line, below the scale markers.
  EXPECT_GT(colourbarLabel(bar_.getCropLowerSlider())->GetPosition()[1], 68);
  // The scale markers reach from 32 down to 16, so a label below them has to start under 16.
  EXPECT_LT(colourbarLabel(bar_.getScaleLowerSlider())->GetPosition()[1], 16);
  view_.save("SlidableColorbar.png");
}

TEST_F(SlidableColorbarTest, TheMarkerIsOneTriangle) {
  vtkNew<vtkPropCollection> props;
  colourbarRepresentation(bar_.getScaleLowerSlider())->GetActors2D(props);
  props->InitTraversal();
  // Relies on the marker being the first prop the representation hands out.
  auto* marker = vtkActor2D::SafeDownCast(props->GetNextProp());
  ASSERT_NE(marker, nullptr);
  // Nothing has been rendered here, so the pipeline must be updated by hand before its input holds
  // any cells.
  marker->GetMapper()->Update();
  auto* polys = vtkPolyData::SafeDownCast(marker->GetMapper()->GetInputDataObject(0, 0));
  ASSERT_NE(polys, nullptr);
  ASSERT_EQ(polys->GetNumberOfCells(), 1);
  EXPECT_EQ(polys->GetCell(0)->GetNumberOfPoints(), 3);
}

TEST_F(SlidableColorbarTest, TheAutoButtonHidesForPictures) {
  load();
  showInView();
  bar_.setAutoButtonVisible(false);
  EXPECT_FALSE(bar_.getAutoButton()->GetEnabled());
  bar_.setAutoButtonVisible(true);
  EXPECT_TRUE(bar_.getAutoButton()->GetEnabled());
  // A disabled bar keeps its button off.
  bar_.setAutoButtonVisible(false);
  bar_.disable();
  // The button was switched off before the bar was disabled, so the last check shows whether
  // asking for it again on a disabled bar turns it on.
  bar_.setAutoButtonVisible(true);
  EXPECT_FALSE(bar_.getAutoButton()->GetEnabled());
}

}  // namespace
