#include "src/VtkExtensions/vtkOwnSliderRepresentation2D.h"

#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"

namespace {

// A horizontal slider from (100, 100) to (300, 100) in a black 400 x 200 view, green tube, red
// marker, blue end caps.
class OwnSliderRepresentationTest : public testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
    slider_->GetPoint1Coordinate()->SetCoordinateSystemToDisplay();
    slider_->GetPoint2Coordinate()->SetCoordinateSystemToDisplay();
    slider_->GetPoint1Coordinate()->SetValue(100, 100);
    slider_->GetPoint2Coordinate()->SetValue(300, 100);
    slider_->GetTubeProperty()->SetColor(0, 1, 0);
    slider_->GetSliderProperty()->SetColor(1, 0, 0);
    slider_->GetCapProperty()->SetColor(0, 0, 1);
    slider_->SetSliderLength(0.05);
    slider_->SetSliderWidth(0.1);
    slider_->SetValue(0.5);  // of the default range [0, 1]
    slider_->SetRenderer(view_.getRenderer());
    view_.getRenderer()->AddViewProp(slider_);
  }

  tavri::test::OffscreenView view_{400, 200, {0, 0, 0}};
  vtkSmartPointer<vtkOwnSliderRepresentation2D> slider_ = vtkSmartPointer<vtkOwnSliderRepresentation2D>::New();
};

// The colour bar's sliders leave out the tube, the caps and the title; a slider that has them
// still draws them.
TEST_F(OwnSliderRepresentationTest, DrawsTubeCapsAndTitleWhenTheyCoverPixels) {
  slider_->SetTubeWidth(0.05);
  slider_->SetEndCapLength(0.05);
  slider_->SetEndCapWidth(0.1);
  slider_->SetTitleText("Title");
  slider_->SetTitleHeight(0.1);
  slider_->GetTitleProperty()->SetColor(1, 1, 1);
  view_.render();
  EXPECT_THAT(view_.pixel(130, 97), testing::ElementsAre(0, 255, 0));  // the tube, left of the marker
  EXPECT_THAT(view_.pixel(95, 97), testing::ElementsAre(0, 0, 255));   // the left end cap
  bool title = false;
  for (int x = 150; x < 250; ++x)
    for (int y = 40; y < 95; ++y) title = title || view_.pixel(x, y)[0] > 128 && view_.pixel(x, y)[1] > 128;
  EXPECT_TRUE(title);
}

TEST_F(OwnSliderRepresentationTest, WithoutThemTheMarkerAlone) {
  slider_->SetTubeWidth(0);
  slider_->SetEndCapLength(0);
  view_.render();
  EXPECT_THAT(view_.pixel(130, 97), testing::ElementsAre(0, 0, 0));
  EXPECT_THAT(view_.pixel(95, 97), testing::ElementsAre(0, 0, 0));
  EXPECT_THAT(view_.pixel(205, 88), testing::ElementsAre(255, 0, 0));  // the marker below its tip
}

// The colour bar's sliders draw no tube and no caps: a press beside the marker, where the base
// looks for them, is outside the slider; a press on the marker takes it.
TEST_F(OwnSliderRepresentationTest, APressBesideAMarkerWithoutTubeAndCapsIsOutside) {
  slider_->SetTubeWidth(0);
  slider_->SetEndCapLength(0);
  view_.render();
  struct Press {
    double x, y;
    int state;
  };
  for (const Press press : {Press{130, 100, vtkSliderRepresentation::Outside},
                            Press{95, 100, vtkSliderRepresentation::Outside},
                            Press{205, 92, vtkSliderRepresentation::Slider}}) {
    double position[2] = {press.x, press.y};
    slider_->StartWidgetInteraction(position);
    EXPECT_EQ(slider_->GetInteractionState(), press.state) << press.x << ", " << press.y;
  }
}

std::vector<unsigned char> ownSliderTestFrame(tavri::test::OffscreenView& view) {
  view.render();
  vtkNew<vtkUnsignedCharArray> pixels;
  const int* size = view.getWindow()->GetSize();
  view.getWindow()->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
  return {pixels->GetPointer(0), pixels->GetPointer(0) + pixels->GetNumberOfValues()};
}

// The marker is drawn in its cell's colour where that writes the bytes its flat colour writes:
// every pixel of the frame is the flat draw's, for the colour bar's greys, a lookup table's
// colours, other colours, the highlight, and for the colours that keep the flat draw (a half-way
// byte, a translucent marker).
TEST_F(OwnSliderRepresentationTest, MarkerPixelsAreThoseOfItsFlatColour) {
  struct Case {
    std::array<double, 3> colour;
    double opacity;
    bool highlighted;
  };
  const Case cases[] = {
      {{1, 1, 1}, 1, false},
      {{0.75, 0.75, 0.75}, 1, false},
      {{128 / 255.0, 64 / 255.0, 3 / 255.0}, 1, false},
      {{0.31, 0.62, 0.93}, 1, false},
      {{0.2, 0.4, 1}, 1, true},
      {{0.5, 0.3, 0.9}, 1, false},
      {{0.9, 0.1, 0.4}, 0.6, false},
  };
  slider_->SetTubeWidth(0);
  slider_->SetEndCapLength(0);
  slider_->GetSelectedProperty()->SetColor(0.8, 0.05, 0.6);
  vtkNew<vtkPropCollection> parts;
  slider_->GetActors2D(parts);
  vtkPolyDataMapper2D* marker = nullptr;
  for (int i = 0; i < parts->GetNumberOfItems(); ++i) {
    auto* part = vtkActor2D::SafeDownCast(parts->GetItemAsObject(i));
    if (part != nullptr && part->GetProperty() == slider_->GetSliderProperty())
      marker = vtkPolyDataMapper2D::SafeDownCast(part->GetMapper());
  }
  ASSERT_NE(marker, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour[0] << " " << c.colour[1] << " " << c.colour[2] << " opacity "
                                    << c.opacity << (c.highlighted ? " highlighted" : ""));
    slider_->GetSliderProperty()->SetColor(c.colour.data());
    slider_->GetSliderProperty()->SetOpacity(c.opacity);
    slider_->Highlight(c.highlighted ? 1 : 0);
    const auto drawn = ownSliderTestFrame(view_);
    EXPECT_NE(view_.pixel(205, 88), (std::array<int, 3>{0, 0, 0}));  // the marker shows
    marker->ScalarVisibilityOff();
    const auto flat = ownSliderTestFrame(view_);
    marker->ScalarVisibilityOn();
    EXPECT_TRUE(drawn == flat);
  }
}

}  // namespace
