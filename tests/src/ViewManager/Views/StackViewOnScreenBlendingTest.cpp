#include "src/ViewManager/Views/StackView.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCullerCollection.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/MzImageModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "src/VtkExtensions/vtkDirectBlendRenderer.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"

namespace {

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

}  // namespace
