#include "src/ViewManager/Views/StackView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <memory>
#include <string>
#include <vector>

#include "src/Model/ColorMapModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/src/ViewManager/Views/StackViewTest.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"

namespace {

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

}  // namespace
