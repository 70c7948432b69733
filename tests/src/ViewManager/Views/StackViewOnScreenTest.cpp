#include "src/ViewManager/Views/StackView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QWheelEvent>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkCullerCollection.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/SpatialViewModelConnector.h"
#include "src/ViewManager/Views/OverviewWidget.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "src/VtkExtensions/vtkDirectBlendRenderer.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/ViewManager/Views/ShownViewTest.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/GlewCallCount.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/DoubleClicks.h"
#include "tests/support/gui/PaintedArea.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

// GL buffer uploads through GLEW's entry points, the process's: every context calls through
// them. Declared as GLEW declares them, as its header must come before any other GL header.
extern "C" void (*__glewBufferData)(unsigned int target, std::ptrdiff_t size, const void* data, unsigned int usage);
extern "C" void (*__glewBufferSubData)(unsigned int target, std::ptrdiff_t offset, std::ptrdiff_t size,
                                       const void* data);

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct StackBackgroundCase {
  const char* name;
  QColor upper, lower;  // the upper colour is drawn at the bottom, the lower one at the top
};

// The frame the view's own render window holds, on the X platform only (elsewhere it draws no
// images); ctest runs these under "StackViewOnScreen".
class StackViewOnScreenBackground : public StackViewTest, public testing::WithParamInterface<StackBackgroundCase> {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the view's window draws images on the X platform";
    StackViewTest::SetUp();
  }

  // The view's frame as its render window holds it: RGBA, rows from bottom to top.
  std::vector<unsigned char> frame() {
    view_.screenWindow()->Render();
    const int* size = view_.screenWindow()->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    view_.screenWindow()->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    return {data, data + pixels->GetNumberOfValues()};
  }

  // The ion image, with the given transparency, over the case's background.
  void showImageOverBackground(int transparency) {
    openProject();
    addIonImage().getTransparencyModel()->setTransparency(transparency);
    view_.setItems(items_);
    view_.setBackgroundColors(GetParam().upper, GetParam().lower);
  }
};

// A half-transparent ion image over the background: the picture of a background of two equal
// colours is, byte for byte and alpha included, the one VTK draws for them as a gradient; two
// colours still run from the lower one at the top to the upper one at the bottom.
TEST_P(StackViewOnScreenBackground, EqualColoursDrawTheGradientsPixels) {
  const auto& c = GetParam();
  showImageOverBackground(50);
  const auto shown = frame();
  view_.renderer()->GradientBackgroundOn();
  const auto gradient = frame();
  ASSERT_EQ(shown.size(), gradient.size());
  int different = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) different += shown[i] != gradient[i];
  EXPECT_EQ(different, 0);

  // The corners away from the image show the background's colours; the spot at world (20, 20)
  // shows the image over it.
  const int* size = view_.screenWindow()->GetSize();
  const auto at = [&](int x, int y) {
    const auto* p = &shown[4 * (std::size_t(y) * size[0] + x)];
    return QColor(p[0], p[1], p[2]);
  };
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 6;
  };
  EXPECT_TRUE(near(at(1, 1), c.upper)) << at(1, 1).name().toStdString();
  EXPECT_TRUE(near(at(1, size[1] - 2), c.lower)) << at(1, size[1] - 2).name().toStdString();
  const QColor middle = at(1, size[1] / 2);
  EXPECT_EQ(near(middle, c.upper), c.upper == c.lower) << middle.name().toStdString();
  const auto spot = displayOf(20, 20);
  EXPECT_FALSE(near(at(spot[0], spot[1]), at(1, spot[1])));
}

// Counts the buffers uploaded while it lives; `intact` tells whether a context set up meanwhile
// (which reloads GLEW's entry points) left the count blind.
class StackViewUploadCount {
public:
  static bool intact() { return Data::intact() && SubData::intact(); }
  int uploads() const { return data_.count() + subData_.count(); }

private:
  using Data = tavri::test::GlewCallCount<&__glewBufferData>;
  using SubData = tavri::test::GlewCallCount<&__glewBufferSubData>;
  Data data_;
  SubData subData_;
};

// The bytes differing between two frames of one size, -1 for frames of two sizes.
int stackViewDifferentBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
  return different;
}

int stackViewDifferentBytes(vtkImageData* a, vtkImageData* b) {
  const auto bytes = [](vtkImageData* image) {
    const auto* first = static_cast<unsigned char*>(image->GetScalarPointer());
    return std::vector<unsigned char>(first, first + image->GetPointData()->GetScalars()->GetDataSize());
  };
  return stackViewDifferentBytes(bytes(a), bytes(b));
}

// The view's gradient, also over two equal colours, against the one VTK's own clear draws (the
// gradient of a textured background without a texture): byte for byte, alpha included, under a
// half-transparent image, after a resize of the window, in a capture's own window and context,
// and on the screen again after that capture.
TEST_P(StackViewOnScreenBackground, TheGradientIsTheOneVtksClearDraws) {
  const auto& c = GetParam();
  showImageOverBackground(50);
  vtkRenderer* renderer = view_.renderer();
  renderer->GradientBackgroundOn();
  const auto vtksFrame = [&] {
    renderer->TexturedBackgroundOn();
    auto shown = frame();
    renderer->TexturedBackgroundOff();
    return shown;
  };
  const auto kept = frame();
  EXPECT_EQ(stackViewDifferentBytes(kept, vtksFrame()), 0);
  // Half-way up the view's left edge, the colour lies between the two, and is neither when
  // they differ.
  const int* size = view_.screenWindow()->GetSize();
  const auto* p = &kept[4 * (std::size_t(size[1] / 2) * size[0] + 1)];
  const QColor middle(p[0], p[1], p[2]);
  for (const auto& channel : {&QColor::red, &QColor::green, &QColor::blue}) {
    const int m = (middle.*channel)(), u = (c.upper.*channel)(), l = (c.lower.*channel)();
    EXPECT_TRUE(std::min(u, l) <= m && m <= std::max(u, l)) << middle.name().toStdString();
  }
  if (c.upper != c.lower) EXPECT_TRUE(middle != c.upper && middle != c.lower) << middle.name().toStdString();

  view_.resize(320, 360);
  QCoreApplication::processEvents();
  const auto resized = frame();
  ASSERT_NE(resized.size(), kept.size()) << "the window took its new size";
  EXPECT_EQ(stackViewDifferentBytes(resized, vtksFrame()), 0);
  EXPECT_EQ(stackViewDifferentBytes(frame(), resized), 0) << "a second frame is the first";

  const auto captured = view_.renderToImage(150, 120);
  renderer->TexturedBackgroundOn();
  const auto vtksCapture = view_.renderToImage(150, 120);
  renderer->TexturedBackgroundOff();
  EXPECT_EQ(stackViewDifferentBytes(captured, vtksCapture), 0);
  EXPECT_EQ(stackViewDifferentBytes(frame(), resized), 0) << "back on the screen";
}

// A later frame over the gradient, also of two equal colours, uploads no more GL buffers than the
// same frame over a plain background (the image's own quad is uploaded in every frame): the
// gradient's polygon is the one drawn before. A change of the colours or of the size uploads it
// in the frame drawn at the change.
TEST_P(StackViewOnScreenBackground, ALaterFrameUploadsNoGradient) {
  const auto& c = GetParam();
  showImageOverBackground(0);
  vtkRenderer* renderer = view_.renderer();
  const auto uploads = [&] {
    const StackViewUploadCount count;
    frame();
    EXPECT_TRUE(count.intact());
    return count.uploads();
  };
  renderer->GradientBackgroundOff();
  frame();
  const int plain = uploads();
  renderer->GradientBackgroundOn();
  frame();
  EXPECT_EQ(uploads(), plain);
  view_.setBackgroundColors(c.lower, c.upper);
  renderer->GradientBackgroundOn();
  frame();
  EXPECT_EQ(uploads(), plain) << "after a change of the colours";
  view_.resize(320, 360);
  QCoreApplication::processEvents();
  frame();
  EXPECT_EQ(uploads(), plain) << "after a resize";
}

INSTANTIATE_TEST_SUITE_P(
    Colours, StackViewOnScreenBackground,
    testing::Values(StackBackgroundCase{"white", QColor(255, 255, 255), QColor(255, 255, 255)},
                    StackBackgroundCase{"azure", QColor(0, 128, 255), QColor(0, 128, 255)},
                    StackBackgroundCase{"odd", QColor(77, 13, 200), QColor(77, 13, 200)},
                    StackBackgroundCase{"redToBlue", QColor(255, 0, 0), QColor(0, 0, 255)},
                    // The program's default gradient.
                    StackBackgroundCase{"greys", QColor(32, 32, 32), QColor(228, 228, 228)}),
    [](const auto& info) { return std::string(info.param.name); });

struct StackImzmlCase {
  const char* name;
  bool ionImage;  // else the overview picture of the import
};

// What the user's screen shows: only on the X platform does the view's own VTK area render
// (ctest runs these tests once more there, as "StackViewOnScreen").
class StackViewOnScreen : public StackViewTest, public testing::WithParamInterface<StackImzmlCase> {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the screen is read on the X platform only";
    StackViewTest::SetUp();
  }
};

// A 3 × 2 imzML file whose spectrum k, at (1 + k mod 3, 1 + k div 3), grows with k both in its
// intensity at m/z 100 and in its total ion count. Imported as the wizard imports it and shown
// in grey, it reads on screen as the file does: row 1 on top, each spot brighter than the one
// before it in the file, so brighter to the right and downwards.
TEST_P(StackViewOnScreen, AnImportedImzmlFileReadsAsItsFileWithRowOneOnTop) {
  tavri::test::ImzMlFixture fixture(folder_.path().string(), "grid");
  fixture.withGrid(3, 2).write();
  const auto storage = tavri::test::importImzml(fixture.imzmlPath(), folder_.path() / "p.tvl");
  ASSERT_NE(storage, nullptr);
  model_.setStorage(storage);
  if (GetParam().ionImage) {
    model_.getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
    MzImageModel& ion = *model_.getSpectraGroupModel().getMzImageModels().at(0);
    ion.getColorMapModel()->setColorMap("Grayscale", 0, 0);
    items_.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
    ion.setMzRange({MzImageModel::Interval(99, 101)});
  } else {
    ASSERT_EQ(storage->getOpticalImages().size(), 1u);
    model_.getOpticalImageModel().setOpticalImage(storage->getOpticalImages()[0]);
    items_.push_back(std::make_unique<RegisteredImageViewItem>(&model_.getOpticalImageModel(), &model_));
  }
  items_.back()->setVisible(true);
  view_.setItems(items_);
  view_.screenWindow()->Render();
  const QImage screen = view_.renderWidget()->grabFramebuffer();
  ASSERT_FALSE(screen.isNull());
  screen.save(QString(TAVRI_VIEW_TEST_OUTPUT "/StackView-imzml-%1.png").arg(GetParam().name));

  // The data set's outline spans its 3 × 2 pixels; each cell is probed a quarter of a pixel
  // from its spot towards the middle, clear of the picture's edge.
  const auto box = storage->getRootRegion()->getPolygons().getBoundingBox();
  const double cellWidth = box.width / 3;
  const double cellHeight = box.height / 2;
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToWorld();
  std::vector<int> greys;
  for (int k = 0; k < 6; ++k) {
    const int column = k % 3;
    const int rowFromTop = k / 3;
    const double x = box.x + (column + 0.5 + 0.25 * (1 - column)) * cellWidth;
    const double y = box.y + box.height - (rowFromTop + 0.5 + 0.25 * (rowFromTop == 0 ? 1 : -1)) * cellHeight;
    coordinate->SetValue(x, y, 0);
    const int* display = coordinate->GetComputedDisplayValue(view_.renderer());
    const QPoint pixel(display[0], screen.height() - 1 - display[1]);
    ASSERT_TRUE(screen.rect().contains(pixel)) << k;
    greys.push_back(qGray(screen.pixel(pixel)));
  }
  for (int k = 1; k < 6; ++k) EXPECT_GT(greys[k], greys[k - 1]) << "spectrum " << k << " of " << testing::PrintToString(greys);
}

INSTANTIATE_TEST_SUITE_P(Imports, StackViewOnScreen,
                         testing::Values(StackImzmlCase{"ionImage", true}, StackImzmlCase{"overviewImage", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The stack view's own frame on the X platform, RGB with rows from the bottom: rows up to
// `rows` (all when 0), as the render window holds them after a render.
std::vector<unsigned char> stackViewOnScreenRows(vtkRenderWindow* window, int rows = 0) {
  window->Render();
  const int* size = window->GetSize();
  const int top = rows > 0 ? std::min(size[1], rows) - 1 : size[1] - 1;
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, top, 0, pixels);
  const auto* data = pixels->GetPointer(0);
  return {data, data + pixels->GetNumberOfValues()};
}

class StackViewOnScreenFrame : public StackViewTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the screen is read on the X platform only";
    StackViewTest::SetUp();
  }

  // The wheel turned by the given notches over the middle of the view.
  void turnWheel(int notches) {
    QWidget* area = view_.renderWidget();
    const QPoint middle(area->width() / 2, area->height() / 2);
    QWheelEvent wheel(middle, area->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    QApplication::processEvents();
  }
};

// The bar with its labels and title below the image after wheel turns and a resize, byte for
// byte what a view made afresh at that size and camera shows; each zoom drew a bar of its own.
TEST_F(StackViewOnScreenFrame, AfterZoomsAndAResizeItShowsWhatAFreshViewShows) {
  openProject();
  auto& ion = addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  constexpr int barRows = 64;  // the bar 32 pixels up, its title above it
  const auto first = stackViewOnScreenRows(view_.screenWindow(), barRows);
  turnWheel(1);
  const auto zoomed = stackViewOnScreenRows(view_.screenWindow(), barRows);
  EXPECT_GT(stackViewDifferentBytes(first, zoomed), 0);
  turnWheel(-3);
  const auto away = stackViewOnScreenRows(view_.screenWindow(), barRows);
  EXPECT_GT(stackViewDifferentBytes(zoomed, away), 0);
  view_.resize(480, 340);
  QApplication::processEvents();

  GameRecordingStackView fresh;
  fresh.resize(480, 340);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  StackView::Items freshItems;
  freshItems.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
  freshItems.back()->setVisible(true);
  fresh.setItems(freshItems);
  // A new item shows the image its model loads next.
  ion.setMzRange({MzImageModel::Interval(98, 101)});
  QApplication::processEvents();
  vtkCamera* camera = view_.renderer()->GetActiveCamera();
  fresh.renderer()->GetActiveCamera()->DeepCopy(camera);
  const int* size = view_.screenWindow()->GetSize();
  const int* freshSize = fresh.screenWindow()->GetSize();
  ASSERT_EQ(size[0], freshSize[0]);
  ASSERT_EQ(size[1], freshSize[1]);
  const auto resized = stackViewOnScreenRows(view_.screenWindow(), barRows);
  const auto freshRows = stackViewOnScreenRows(fresh.screenWindow(), barRows);
  EXPECT_EQ(stackViewDifferentBytes(resized, freshRows), 0);
  // Grey quarters of the bar show 32 pixels up.
  int greys = 0;
  for (int x = 0; x < size[0]; ++x) {
    const unsigned char* p = &resized[3 * (std::size_t(36) * size[0] + x)];
    greys += (p[0] == 50 || p[0] == 200) && p[0] == p[1] && p[1] == p[2];
  }
  EXPECT_GT(greys, size[0] / 8);
}

// Counts the colour masks set through Qt's GL functions of one context while it lives (a
// colour-masked clear sets two: its mask, then the one before).
class StackViewQtColourMasks {
public:
  explicit StackViewQtColourMasks(QOpenGLContext* context) : functions_(Peek::of(context->functions())) {
    counted_ = 0;
    original_ = functions_->f.ColorMask;
    functions_->f.ColorMask = &count;
  }
  ~StackViewQtColourMasks() { functions_->f.ColorMask = original_; }
  StackViewQtColourMasks(const StackViewQtColourMasks&) = delete;
  StackViewQtColourMasks& operator=(const StackViewQtColourMasks&) = delete;

  int masks() const { return counted_; }

private:
  // The table of a context's functions is the protected member of every QOpenGLFunctions.
  struct Peek : QOpenGLFunctions {
    static QOpenGLFunctionsPrivate* of(QOpenGLFunctions* functions) { return static_cast<Peek*>(functions)->d_ptr; }
  };
  using Mask = void (*)(GLboolean, GLboolean, GLboolean, GLboolean);
  static void count(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    ++counted_;
    original_(red, green, blue, alpha);
  }
  inline static int counted_ = 0;
  inline static Mask original_ = nullptr;
  QOpenGLFunctionsPrivate* functions_;
};

// VTK's shown frame, its top row first as the screen is read.
QImage stackViewShownFrame(vtkRenderWindow* window) {
  const int* size = window->GetSize();
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 1, pixels);
  QImage drawn(size[0], size[1], QImage::Format_RGB32);
  for (int y = 0; y < size[1]; ++y) {
    for (int x = 0; x < size[0]; ++x) {
      const unsigned char* p = pixels->GetPointer(3 * ((std::size_t(size[1] - 1 - y) * size[0]) + x));
      drawn.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  }
  return drawn;
}

// A zoom with the wheel reaches the screen as VTK drew its frame, through VTK's copy into the
// widget's framebuffer alone: the widget's paint draws nothing after the copy (a colour-masked
// clear there was one more pass of Mesa's rasterising threads, and made the window's compose
// finish its scene early).
TEST_F(StackViewOnScreenFrame, AZoomReachesTheScreenThroughVtksCopyAlone) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  QVTKOpenGLNativeWidget* area = view_.renderWidget();
  ASSERT_NE(area->context(), nullptr);
  const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
  const StackViewQtColourMasks masks(area->context());
  turnWheel(1);
  const QImage drawn = stackViewShownFrame(view_.screenWindow());
  ASSERT_EQ(drawn.size(), onScreen.size());
  EXPECT_TRUE(tavri::test::screenReached([&] {
    view_.raise();
    return tavri::test::screenPixels(onScreen) == drawn;
  })) << "the screen shows VTK's frame";
  EXPECT_EQ(masks.masks(), 0) << "the widget's paint drew into its framebuffer after VTK's copy";
}

// A region's hidden filling over the ion image leaves the image the frame's one translucent
// layer; shown, hidden and shown again, each frame shows what a view drawing it for the first
// time shows.
TEST_F(StackViewOnScreenFrame, ARegionFillingShownHiddenAndShownAgainIsDrawnEachTime) {
  openProject();
  addIonImage().getTransparencyModel()->setTransparency(30);
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");
  view_.setItems(items_);
  QApplication::processEvents();
  auto* renderer = vtkDirectBlendRenderer::SafeDownCast(view_.renderer());
  ASSERT_NE(renderer, nullptr);
  const auto hidden = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_TRUE(renderer->lastFrameBlendedDirectly());
  region.setInnerVisible(true);
  QApplication::processEvents();
  const auto filled = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_FALSE(renderer->lastFrameBlendedDirectly());
  EXPECT_GT(stackViewDifferentBytes(hidden, filled), 0);
  region.setInnerVisible(false);
  QApplication::processEvents();
  EXPECT_EQ(stackViewDifferentBytes(hidden, stackViewOnScreenRows(view_.screenWindow())), 0);
  EXPECT_TRUE(renderer->lastFrameBlendedDirectly());
  region.setInnerVisible(true);
  QApplication::processEvents();
  EXPECT_EQ(stackViewDifferentBytes(filled, stackViewOnScreenRows(view_.screenWindow())), 0);
  EXPECT_FALSE(renderer->lastFrameBlendedDirectly());
}

// A region's hidden filling over the ion image is drawn in the first frame that has it (the
// software rasteriser's variants for its texture come from that draw) and left out of the
// frames after it, which show the pixels of the first and count as many props drawn as a frame
// without the filling at all.
TEST_F(StackViewOnScreenFrame, AHiddenFillingIsDrawnInItsFirstFrameOnly) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  auto& region = addRegionItem(-5, -5, 15, 15, "#ff00ff");
  view_.setItems(items_);
  auto* renderer = vtkDirectBlendRenderer::SafeDownCast(view_.renderer());
  ASSERT_NE(renderer, nullptr);
  const auto first = stackViewOnScreenRows(view_.screenWindow());
  ASSERT_TRUE(renderer->lastFrameBlendedDirectly());
  const int withFilling = renderer->GetNumberOfPropsRendered();
  const auto later = stackViewOnScreenRows(view_.screenWindow());
  ASSERT_TRUE(renderer->lastFrameBlendedDirectly());
  EXPECT_EQ(renderer->GetNumberOfPropsRendered(), withFilling - 1);
  EXPECT_EQ(stackViewDifferentBytes(first, later), 0);
  const int leftOut = renderer->GetNumberOfPropsRendered();
  ASSERT_EQ(hideFillings(region), 1);
  const auto without = stackViewOnScreenRows(view_.screenWindow());
  EXPECT_EQ(renderer->GetNumberOfPropsRendered(), leftOut);
  EXPECT_EQ(stackViewDifferentBytes(later, without), 0);
}

struct StackRepaintCase {
  const char* name;
  const char* button;  // the tool button's text
  bool zoomedFirst;    // the wheel turned before the click
};

class StackViewOnScreenRepaint : public StackViewOnScreenFrame, public testing::WithParamInterface<StackRepaintCase> {};

// A tool button that changes the frame repaints itself and the frame in one go: the view paints
// around the frame, never below it (the screen shows the render widget's own picture there), and
// the screen shows the new frame.
TEST_P(StackViewOnScreenRepaint, AToolButtonThatChangesTheFramePaintsNothingBelowTheFrame) {
  openProject();
  addIonImage();
  view_.setItems(items_);
  QApplication::processEvents();
  QVTKOpenGLNativeWidget* area = view_.renderWidget();
  const QRect frameArea(area->mapTo(&view_, QPoint(0, 0)), area->size());
  const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
  if (GetParam().zoomedFirst) turnWheel(2);
  const QImage before = stackViewShownFrame(view_.screenWindow());
  QWidget* button = nullptr;
  for (QAction* action : view_.toolbar()->actions())
    if (action->text() == QLatin1String(GetParam().button)) button = view_.toolbar()->widgetForAction(action);
  ASSERT_NE(button, nullptr);
  const tavri::test::PaintedArea painted(&view_);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(tavri::test::screenReached([&] {
    view_.raise();
    const QImage shown = tavri::test::screenPixels(onScreen);
    return shown != before && shown == stackViewShownFrame(view_.screenWindow());
  })) << "the screen shows the new frame";
  EXPECT_TRUE(painted.area().intersects(QRect(button->mapTo(&view_, QPoint(0, 0)), button->size())))
      << "the button was painted";
  EXPECT_FALSE(painted.area().intersects(frameArea)) << "the view painted below the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StackViewOnScreenRepaint,
    testing::Values(StackRepaintCase{"Scale", "Toggle Scale", false}, StackRepaintCase{"ResetZoom", "Reset zoom", true}),
    [](const testing::TestParamInfo<StackRepaintCase>& info) { return std::string(info.param.name); });

struct StackBlendCase {
  const char* name;
  float ionTransparency;      // percent
  bool optical;               // the import's overview picture under the ion image
  float opticalTransparency;  // percent
  bool region;                // a region's outline over both, its filling hidden
  bool regionFirst;           // the region's item before the others
  bool direct;                // the frame's one translucent layer is blended directly
};

// The ion image of an imported 3 x 2 imzML file over what lies under it, on the X platform
// (ctest runs these under "StackViewOnScreen").
class StackViewOnScreenBlending : public StackViewTest, public testing::WithParamInterface<StackBlendCase> {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the view's window draws images on the X platform";
    StackViewTest::SetUp();
  }

  // The frame's colours as the render window holds them (RGBA; rows from bottom to top) and as
  // the widget shows them once the X server shows them too.
  std::pair<std::vector<unsigned char>, QImage> frame() {
    view_.screenWindow()->Render();
    const int* size = view_.screenWindow()->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    view_.screenWindow()->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    std::vector<unsigned char> rgba(data, data + pixels->GetNumberOfValues());
    const QImage shown = view_.renderWidget()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRect onScreen(view_.renderWidget()->mapToGlobal(QPoint(0, 0)), view_.renderWidget()->size());
    view_.renderWidget()->update();
    EXPECT_TRUE(tavri::test::screenReached([&] {
      view_.raise();
      return tavri::test::screenPixels(onScreen) == shown;
    })) << "the screen shows the widget's frame";
    return {rgba, shown};
  }
};

// The picture of the ion image over the background, an opaque or translucent optical picture
// and a region's outline, byte for byte the one of VTK's order-independent pass, which the
// view takes as soon as a second translucent prop is there (an empty one here: it draws no
// pixel of its own). The colours only: that pass leaves what shows through in the window's
// alpha (0 under an opaque image), a direct blend what covers it (255), and neither the
// widget nor the screen nor any capture of the view shows it.
TEST_P(StackViewOnScreenBlending, AnIonImageShowsThePixelsOfTheOrderIndependentPass) {
  const auto& c = GetParam();
  tavri::test::ImzMlFixture fixture(folder_.path().string(), "grid");
  fixture.withGrid(3, 2).write();
  const auto storage = tavri::test::importImzml(fixture.imzmlPath(), folder_.path() / "p.tvl");
  ASSERT_NE(storage, nullptr);
  model_.setStorage(storage);
  if (c.optical) {
    ASSERT_EQ(storage->getOpticalImages().size(), 1u);
    model_.getOpticalImageModel().setOpticalImage(storage->getOpticalImages()[0]);
    model_.getOpticalImageModel().getTransparencyModel().setTransparency(c.opticalTransparency);
    items_.push_back(std::make_unique<RegisteredImageViewItem>(&model_.getOpticalImageModel(), &model_));
    items_.back()->setVisible(true);
  }
  model_.getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  MzImageModel& ion = *model_.getSpectraGroupModel().getMzImageModels().at(0);
  items_.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
  ion.setMzRange({MzImageModel::Interval(99, 101)});
  ion.getTransparencyModel()->setTransparency(c.ionTransparency);
  items_.back()->setVisible(true);
  // The colour bar with its sliders over the image, as the program shows it.
  vtkSlidableColorbar colorbar;
  colorbar.setSpectraGroupModel(&model_.getSpectraGroupModel());
  view_.setColorbar(&colorbar);
  const std::shared_ptr<void> detach(nullptr, [this](void*) { view_.setColorbar(nullptr); });
  const auto box = storage->getRootRegion()->getPolygons().getBoundingBox();
  if (c.region) {
    addRegionItem(box.x, box.y, box.x + box.width / 2, box.y + box.height / 2, "#ff00ff");
    if (c.regionFirst) std::rotate(items_.begin(), items_.end() - 1, items_.end());
  }
  view_.setItems(items_);

  auto* renderer = vtkDirectBlendRenderer::SafeDownCast(view_.renderer());
  ASSERT_NE(renderer, nullptr);
  // Culling would drop the empty prop before it counts; it drops nothing else here.
  renderer->GetCullers()->RemoveAllItems();
  const auto [blended, blendedShown] = frame();
  EXPECT_EQ(renderer->lastFrameBlendedDirectly(), c.direct);
  vtkNew<vtkPolyDataMapper> nothing;
  nothing->SetInputData(vtkNew<vtkPolyData>());
  vtkNew<vtkActor> empty;
  empty->SetMapper(nothing);
  empty->GetProperty()->SetOpacity(0.5);
  view_.renderer()->AddActor(empty);
  const auto [layered, layeredShown] = frame();
  ASSERT_FALSE(renderer->lastFrameBlendedDirectly());
  view_.renderer()->RemoveActor(empty);

  ASSERT_EQ(blended.size(), layered.size());
  int different = 0;
  for (std::size_t i = 0; i < blended.size(); ++i) different += i % 4 != 3 && blended[i] != layered[i];
  EXPECT_EQ(different, 0);
  ASSERT_FALSE(blendedShown.isNull());
  ASSERT_EQ(blendedShown.size(), layeredShown.size());
  EXPECT_TRUE(blendedShown == layeredShown);
  blendedShown.save(QString(TAVRI_VIEW_TEST_OUTPUT "/StackView-blending-%1.png").arg(c.name));

  // The image shows: its middle is neither the background nor, where there is one, the
  // optical picture alone.
  const auto middle = displayOf(box.x + box.width * 0.75, box.y + box.height * 0.5);
  const int* size = view_.screenWindow()->GetSize();
  const auto at = [&](int x, int y) {
    const auto* p = &blended[4 * (std::size_t(y) * size[0] + x)];
    return QColor(p[0], p[1], p[2]);
  };
  EXPECT_NE(at(middle[0], middle[1]), at(1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Layers, StackViewOnScreenBlending,
    testing::Values(StackBlendCase{"alone", 0, false, 0, false, false, true},
                    StackBlendCase{"halfTransparent", 50, false, 0, false, false, true},
                    StackBlendCase{"overAnOpticalImage", 30, true, 0, false, false, false},
                    StackBlendCase{"overATranslucentOpticalImage", 30, true, 40, false, false, false},
                    StackBlendCase{"underARegionOutline", 0, false, 0, true, false, true},
                    StackBlendCase{"overARegionOutline", 30, false, 0, true, true, true},
                    StackBlendCase{"overAnOpticalImageUnderARegionOutline", 30, true, 0, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A polygon as the user draws it in the stack view of a data set of 60 × 40 spots of 20 µm
// (1,200 × 800 µm), bound to the model as the program binds it: corners clicked where the view
// shows their world points, then ended as the user ends it.
struct StackDrawnPolygon {
  const char* name;
  std::vector<std::array<double, 2>> corners;  // world, µm
  bool closes;
};

enum class StackDrawingEnd { Return, ClickBesideTheFirstCorner, DoubleClickOnTheLastCorner, LastCornerTwiceThenReturn };

const char* stackDrawingEndName(StackDrawingEnd end) {
  switch (end) {
    case StackDrawingEnd::Return:
      return "Return";
    case StackDrawingEnd::ClickBesideTheFirstCorner:
      return "ClickBesideTheFirstCorner";
    case StackDrawingEnd::DoubleClickOnTheLastCorner:
      return "DoubleClickOnTheLastCorner";
    case StackDrawingEnd::LastCornerTwiceThenReturn:
      return "LastCornerTwiceThenReturn";
  }
  return "";
}

std::vector<std::array<double, 2>> stackDrawnCircle(int corners, double radius, double cx, double cy) {
  std::vector<std::array<double, 2>> points;
  for (int k = 0; k < corners; ++k) {
    const double angle = 2 * vtkMath::Pi() * k / corners;
    points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  return points;
}

class StackViewOnScreenDrawing : public StackViewTest,
                                 public testing::WithParamInterface<std::tuple<StackDrawnPolygon, StackDrawingEnd>> {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the view's window draws images on the X platform";
    StackViewTest::SetUp();
    view_.resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    notifications_ = new NotificationCenter(&view_);
    NotificationManager::instance().registerCenter(notifications_);
    notifications_->setParentWindow(&view_);
    model_.setStorage(tavri::test::buildRasterProject(folder_.file("p.tvl"), 60, 40, 20));
    // The data set's outline around the spots' cells, as an import leaves it.
    tavri::ms::PolygonSet outline;
    outline.addPolygon({{-10, -10}, {1190, -10}, {1190, 790}, {-10, 790}});
    model_.getStorage()->setPolygons(*model_.getStorage()->getRootRegion(), outline);
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    connector_.setModel(&model_);
    model_.getSpectraGroupModel().getMzImageModels().at(0)->setMzRange({MzImageModel::Interval(99, 101)});
    QObject::connect(&view_, &StackView::drawPolygonFinished, [this](const std::vector<StackView::Point>& p) {
      handed_.emplace_back();
      for (const auto& v : p) handed_.back().push_back({v(0), v(1)});
    });
    view_.screenWindow()->Render();
  }

  void TearDown() override { connector_.setModel(nullptr); }

  // A display pixel (y up) as the point of the render widget (y down) that the X server delivers.
  QPoint widgetPoint(const std::array<int, 2>& pixel) {
    return {pixel[0], view_.renderWidget()->height() - 1 - pixel[1]};
  }
  QPoint windowPoint(const std::array<int, 2>& pixel) {
    QWidget* area = view_.renderWidget();
    return area->mapTo(area->window(), widgetPoint(pixel));
  }
  QWindow* window() { return view_.renderWidget()->window()->windowHandle(); }

  // The frame as the view's render window holds it: RGB, rows from bottom to top.
  std::vector<QColor> frame() {
    view_.screenWindow()->Render();
    const int* size = view_.screenWindow()->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    view_.screenWindow()->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    std::vector<QColor> colours;
    for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
      colours.emplace_back(pixels->GetValue(4 * i), pixels->GetValue(4 * i + 1), pixels->GetValue(4 * i + 2));
    }
    return colours;
  }

  // Pixels of the rubber band's colour within two pixels of (x, y): pure blue when a click would
  // close the polygon, pure red when it would make the polygon meet itself.
  int bandPixels(const std::vector<QColor>& shown, int x, int y, const QColor& colour) {
    const int width = view_.screenWindow()->GetSize()[0];
    int found = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) found += shown[std::size_t(y + dy) * width + (x + dx)] == colour;
    return found;
  }

  QStringList shownNotifications() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (auto* box : notifications_->getNotifications()) {
      auto* label = box->findChild<QLabel*>("textLabel");
      if (box->isVisible() && label->isVisible() && label->height() > 0) texts << label->text();
    }
    return texts;
  }

  TileView tileView_;
  tavri::test::Probe<View3D> view3D_;
  SpatialViewModelConnector connector_{&view_, &tileView_, &view3D_};
  NotificationCenter* notifications_ = nullptr;
  std::vector<std::vector<std::array<double, 2>>> handed_;
};

TEST_P(StackViewOnScreenDrawing, APolygonThatDoesNotMeetItselfBecomesARegion) {
  const auto& [polygon, end] = GetParam();
  // A closed polygon is named in the save dialog.
  tavri::test::ScriptedPrompts prompts;
  if (polygon.closes) {
    prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      for (const char key : std::string("Drawn")) QTest::keyClick(dialog.windowHandle(), key);
      auto* save = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
      QTest::mouseClick(save, Qt::LeftButton);
    });
  }
  // The tool as the toolbar shows it, enabled by the ion image.
  QToolButton* tool = nullptr;
  for (QToolBar* bar : view_.findChildren<QToolBar*>()) {
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(view_.polygonAction()))) tool = button;
  }
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->isVisible() && tool->isEnabled() && tool->width() > 0);
  QTest::mouseClick(tool, Qt::LeftButton);
  ASSERT_TRUE(view_.drawing());

  std::vector<std::array<int, 2>> pixels;
  for (const auto& corner : polygon.corners) pixels.push_back(displayOf(corner[0], corner[1]));
  const int* size = view_.screenWindow()->GetSize();
  for (const auto& pixel : pixels) {
    ASSERT_TRUE(pixel[0] > 2 && pixel[1] > 2 && pixel[0] < size[0] - 3 && pixel[1] < size[1] - 3);
  }
  for (std::size_t k = 0; k + 1 < pixels.size(); ++k) QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(pixels[k]));
  const auto& last = pixels.back();
  if (end == StackDrawingEnd::DoubleClickOnTheLastCorner)
    tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::DoubleClick, widgetPoint(last));
  else if (end == StackDrawingEnd::LastCornerTwiceThenReturn)
    tavri::test::clickTwice(*view_.renderWidget(), tavri::test::TwoClicks::TwoClicksApart, widgetPoint(last));
  else
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(last));

  // The pointer on the first corner: the band snaps shut, blue when a click closes the polygon.
  if (view_.drawing()) {
    QTest::mouseMove(window(), windowPoint(pixels.front()));
    const auto shown = frame();
    const int x = (pixels.front()[0] + last[0]) / 2, y = (pixels.front()[1] + last[1]) / 2;
    EXPECT_GT(bandPixels(shown, x, y, polygon.closes ? Qt::blue : Qt::red), 0) << "the closing side's middle";
    EXPECT_EQ(bandPixels(shown, x, y, polygon.closes ? Qt::red : Qt::blue), 0);
  }

  if (end == StackDrawingEnd::ClickBesideTheFirstCorner)
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint({pixels.front()[0] + 3, pixels.front()[1] + 3}));
  else if (end != StackDrawingEnd::DoubleClickOnTheLastCorner)
    QTest::keyClick(window(), Qt::Key_Return);

  const auto root = model_.getStorage()->getRootRegion();
  const auto regions = model_.getStorage()->getChildRegions(*root);
  if (!polygon.closes) {
    // A click beside the first corner, refused as the closing, is then refused as a corner.
    EXPECT_THAT(shownNotifications(), ElementsAre(end == StackDrawingEnd::ClickBesideTheFirstCorner
                                                      ? "The polygon must not intersect with itself."
                                                      : "Can not close polygon because it would intersect with itself."));
    EXPECT_TRUE(view_.drawing());
    EXPECT_THAT(handed_, IsEmpty());
    EXPECT_THAT(regions, IsEmpty());
    return;
  }
  EXPECT_THAT(shownNotifications(), IsEmpty());
  EXPECT_FALSE(view_.drawing());
  // The corners clicked, the last one twice when it was clicked twice, at the world points of
  // their pixels.
  std::vector<std::array<int, 2>> clicked = pixels;
  if (end == StackDrawingEnd::LastCornerTwiceThenReturn) clicked.push_back(last);
  ASSERT_EQ(handed_.size(), 1u);
  ASSERT_EQ(handed_[0].size(), clicked.size());
  for (std::size_t k = 0; k < clicked.size(); ++k) {
    const auto world = worldAt(clicked[k][0], clicked[k][1]);
    EXPECT_NEAR(handed_[0][k][0], world[0], 1e-6);
    EXPECT_NEAR(handed_[0][k][1], world[1], 1e-6);
  }
  // The new region's outline has these corners cut toward zero, each once, in the order the
  // outline's normalisation chooses; its spots lie within it.
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->getName().toString(), "Drawn");
  const auto sortedCorners = [](std::vector<std::array<double, 2>> corners) {
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
  };
  std::vector<std::array<double, 2>> expected, outline;
  for (const auto& corner : handed_[0]) expected.push_back({std::trunc(corner[0]), std::trunc(corner[1])});
  const auto drawn = regions[0]->getPolygons();
  ASSERT_EQ(drawn.size(), 1u);
  for (const auto& corner : drawn.getPolygon(0)) outline.push_back({corner.x, corner.y});
  EXPECT_EQ(outline.size(), sortedCorners(expected).size());
  EXPECT_EQ(sortedCorners(outline), sortedCorners(expected));
  EXPECT_FALSE(regions[0]->getSpots().empty());
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), regions[0]->getId());
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, StackViewOnScreenDrawing,
    testing::Combine(
        testing::Values(StackDrawnPolygon{"aRectangle", {{400, 300}, {820, 300}, {820, 520}, {400, 520}}, true},
                        // Corners every 15 degrees from the rightmost one.
                        StackDrawnPolygon{"aCircleOf24Corners", stackDrawnCircle(24, 160, 610, 410), true},
                        // About one degree at the first corner, eight spots inside.
                        StackDrawnPolygon{"aSliver", {{300, 195}, {900, 205}, {900, 215}}, true},
                        // The closing side from (820, 520) to (400, 300) crosses (820, 300)-(400, 520).
                        StackDrawnPolygon{"aBowTie", {{400, 300}, {820, 300}, {400, 520}, {820, 520}}, false}),
        testing::Values(StackDrawingEnd::Return, StackDrawingEnd::ClickBesideTheFirstCorner,
                        StackDrawingEnd::DoubleClickOnTheLastCorner, StackDrawingEnd::LastCornerTwiceThenReturn)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "ClosedBy" + stackDrawingEndName(std::get<1>(info.param));
    });

}  // namespace
