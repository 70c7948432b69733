#include "src/ViewManager/Views/StackView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>

#include <boost/numeric/interval.hpp>

#include <gtest/gtest.h>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkSliderRepresentation.h>
#include <vtkSliderWidget.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "src/Model/ColorMapModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// The colour bar of a stack view on the X platform: what it shows after a user's sequence of
// images, maps, slider drags and a resize, against a view built afresh for the same state.
class StackViewOnScreenColourBar : public StackViewTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the screen is read on the X platform only";
    StackViewTest::SetUp();
    // 3 x 3 spots of 10 µm; at m/z 100 spectrum k holds k + 1, at m/z 200 it holds 10 (9 - k) + 5.
    std::vector<tavri::test::SpotPlace> places;
    std::vector<std::vector<float>> spectra;
    for (std::uint64_t k = 0; k < 9; ++k) {
      places.push_back({0, k % 3, k / 3});
      spectra.push_back({static_cast<float>(k + 1), static_cast<float>(10 * (9 - k) + 5)});
    }
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100, 200}, spectra, places, {raster}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    items_.push_back(std::make_unique<MzViewItem>(&image(), &model_, false));
    items_.back()->setVisible(true);
    bar_.setSpectraGroupModel(&model_.getSpectraGroupModel());
    view_.setColorbar(&bar_);
    view_.setItems(items_);
  }
  void TearDown() override { view_.setColorbar(nullptr); }

  MzImageModel& image() { return *model_.getSpectraGroupModel().getMzImageModels().getCurrentModel(); }
  void showMz(double mz) {
    image().setMzRange({MzImageModel::Interval(mz - 1, mz + 1)});
    QApplication::processEvents();
  }

  // The lower right corner that holds bar, sliders, their labels and the title (the button
  // left of them shares its place with the scale bar): RGB, rows from the bottom, as the render
  // window holds it after a render.
  static std::vector<unsigned char> corner(vtkRenderWindow* window) {
    window->Render();
    const int* size = window->GetSize();
    const int x0 = size[0] - size[0] / 4 - 40;
    const int y1 = std::min(size[1] - 1, 130);
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetPixelData(x0, 0, size[0] - 1, y1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    return {data, data + pixels->GetNumberOfValues()};
  }
  std::vector<unsigned char> corner() { return corner(view_.screenWindow()); }

  static int differentBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) return -1;
    int different = 0;
    for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
    return different;
  }

  // The scale's lower slider dragged right by the mouse, from its marker below the bar's bottom.
  void dragScaleLowerSlider(int dx) {
    const int* size = view_.screenWindow()->GetSize();
    QWidget* area = view_.renderWidget();
    const double t = (image().getIntensityScaleInterval().lower() - image().getIntensityInterval().lower()) /
                     boost::numeric::width(image().getIntensityInterval());
    const int x = static_cast<int>(size[0] - 24 - bar_.getBarWidth() + t * (bar_.getBarWidth() - 8));
    const QPoint from(x, area->height() - 1 - 26);
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    // Sent, not warped: Qt 5's QTest::mouseMove on a widget moves the X pointer and reads back
    // what the server has sent so far, which on a busy machine may be nothing yet.
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + QPoint(dx * step / 4, 0);
      QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
  }

  vtkSlidableColorbar bar_;
};

TEST_F(StackViewOnScreenColourBar, AfterImagesMapsDragsAndAResizeItShowsWhatAFreshViewShows) {
  showMz(100);
  ASSERT_GT(view_.renderWidget()->width(), 0);
  ASSERT_TRUE(bar_.getScalarBar()->GetVisibility());
  const auto first = corner();
  showMz(200);
  const auto second = corner();
  // A new m/z changes the title: the corner is drawn anew.
  EXPECT_GT(differentBytes(first, second), 0);
  showMz(200);
  EXPECT_EQ(differentBytes(second, corner()), 0);
  image().getColorMapModel()->setColorMap("Viridis", 0, 0);
  QApplication::processEvents();
  const auto viridis = corner();
  EXPECT_GT(differentBytes(second, viridis), 0);
  const double lowerBefore = image().getIntensityScaleInterval().lower();
  dragScaleLowerSlider(30);
  ASSERT_GT(image().getIntensityScaleInterval().lower(), lowerBefore);
  const auto dragged = corner();
  EXPECT_GT(differentBytes(viridis, dragged), 0);
  view_.resize(480, 340);
  QApplication::processEvents();

  // A view and bar made now, at the same size, for the same image and map.
  vtkSlidableColorbar freshBar;
  GameRecordingStackView fresh;
  fresh.resize(480, 340);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  freshBar.setSpectraGroupModel(&model_.getSpectraGroupModel());
  StackView::Items freshItems;
  freshItems.push_back(std::make_unique<MzViewItem>(&image(), &model_, false));
  freshItems.back()->setVisible(true);
  fresh.setColorbar(&freshBar);
  fresh.setItems(freshItems);
  QApplication::processEvents();
  const int* size = view_.screenWindow()->GetSize();
  const int* freshSize = fresh.screenWindow()->GetSize();
  ASSERT_EQ(size[0], freshSize[0]);
  ASSERT_EQ(size[1], freshSize[1]);
  EXPECT_EQ(differentBytes(corner(), corner(fresh.screenWindow())), 0);
}

// A view behind another tab draws nothing while the image and its map change; once the user
// clicks its tab, its bar shows what the bar of the view shown all along shows.
TEST_F(StackViewOnScreenColourBar, AViewBehindATabShowsTheCurrentBarOnceItsTabIsClicked) {
  vtkSlidableColorbar frontBar;
  vtkSlidableColorbar backBar;
  StackView::Items frontItems;
  StackView::Items backItems;
  QTabWidget tabs;
  auto* front = new GameRecordingStackView;
  auto* back = new GameRecordingStackView;
  tabs.addTab(front, "Front");
  tabs.addTab(back, "Back");
  for (auto [view, bar, items] : {std::tuple(front, &frontBar, &frontItems), std::tuple(back, &backBar, &backItems)}) {
    bar->setSpectraGroupModel(&model_.getSpectraGroupModel());
    items->push_back(std::make_unique<MzViewItem>(&image(), &model_, false));
    items->back()->setVisible(true);
    view->setColorbar(bar);
    view->setItems(*items);
  }
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  showMz(100);
  showMz(200);
  const auto firstMap = corner(front->screenWindow());
  image().getColorMapModel()->setColorMap("Viridis", 0, 0);
  QApplication::processEvents();
  ASSERT_FALSE(back->isVisible());
  const auto shown = corner(front->screenWindow());
  EXPECT_GT(differentBytes(firstMap, shown), 0);

  QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, tabs.tabBar()->tabRect(1).center());
  QApplication::processEvents();
  ASSERT_TRUE(back->isVisible());
  ASSERT_FALSE(front->isVisible());
  const int* size = front->screenWindow()->GetSize();
  const int* backSize = back->screenWindow()->GetSize();
  ASSERT_EQ(size[0], backSize[0]);
  ASSERT_EQ(size[1], backSize[1]);
  EXPECT_EQ(differentBytes(shown, corner(back->screenWindow())), 0);
}

// The view collects its props again at every image; the sliders stay in it and keep answering
// the mouse, image after image.
TEST_F(StackViewOnScreenColourBar, ASliderDragsAfterEveryOfSeveralImages) {
  for (const double mz : {100.0, 200.0, 100.0, 200.0}) {
    showMz(mz);
    ASSERT_TRUE(bar_.getScalarBar()->GetVisibility()) << mz;
    EXPECT_TRUE(view_.renderer()->HasViewProp(bar_.getScaleLowerSlider()->GetRepresentation())) << mz;
    const auto before = corner();
    const double lowerBefore = image().getIntensityScaleInterval().lower();
    dragScaleLowerSlider(20);
    EXPECT_GT(image().getIntensityScaleInterval().lower(), lowerBefore) << mz;
    EXPECT_GT(differentBytes(before, corner()), 0) << mz;
  }
}

}  // namespace
