#include "src/VtkExtensions/vtkOwnSliderRepresentation2D.h"

#include <vtkCoordinate.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextProperty.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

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

}  // namespace
