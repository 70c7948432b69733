#pragma once

#include <QObject>

#include <vtkActor.h>
#include <vtkCoordinate.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/Views/StackView.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/ViewManager/Views/ShownViewTest.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

// The stack view's test fixture, shared by its tests off and on the screen.

// A magenta outline pixel within two columns of (x, y).
inline bool stackViewMagentaBeside(vtkImageData* image, int x, int y) {
  for (int dx = -2; dx <= 2; ++dx) {
    const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x + dx, y, 0));
    if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] > 200) return true;
  }
  return false;
}

// One flat square layer of the given size at the origin.
class StackTestItem : public AbstractViewItem {
public:
  explicit StackTestItem(double width, double height, bool visible = true) : AbstractViewItem(nullptr, false) {
    vtkNew<vtkPlaneSource> plane;
    plane->SetOrigin(0, 0, 0);
    plane->SetPoint1(width, 0, 0);
    plane->SetPoint2(0, height, 0);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(plane->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    stackProps_.add(actor);
    setVisible(visible);
  }
  int itemType() const override { return MZ_IMAGE; }
  void rebuild3D() override {}
  void update() override {}
  double z() { return vtkActor::SafeDownCast(stackProps_.props.at(0))->GetPosition()[2]; }
  void changeVisibility(bool visible) {
    setVisible(visible);
    Q_EMIT imageChanged();
  }
};

// Keeps the games a user opens instead of opening them.
class GameRecordingStackView : public tavri::test::Probe<StackView> {
public:
  void openGameView(bool breakout) override { games.push_back(breakout); }
  std::vector<bool> games;
};

// What the stack view's items show: a project, its model and the region models.
struct StackViewSubject {
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::deque<std::unique_ptr<TemporaryRegionModel>> regionModels_;
};

class StackViewTest : public tavri::test::ShownViewTest<GameRecordingStackView, StackViewSubject> {
protected:
  void SetUp() override {
    ShownViewTest::SetUp();
    QObject::connect(&view_, &StackView::clicked, [this](const StackView::Point& p) {
      clicks_.push_back({p(0), p(1), p(2)});
    });
    QObject::connect(&view_, &StackView::selectionRectSubmitted,
                     [this](double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
                       rectangles_.push_back({x1, y1, x2, y2, x3, y3, x4, y4});
                     });
  }

  StackTestItem& addTestItem(double width, double height, bool visible = true) {
    return emplaceItem<StackTestItem>(width, height, visible);
  }

  std::array<double, 3> worldAt(int x, int y) { return tavri::test::worldAtDisplay(view_.renderer(), x, y); }

  // A project of 3 x 3 spots of 10 µm; spectrum k holds the intensity k + 1 at m/z 100.
  void openProject() { model_.setStorage(tavri::test::buildRasterProject(folder_.file("p.tvl"), 3, 3, 10)); }

  // The display pixel of a world point.
  std::array<int, 2> displayOf(double x, double y) {
    vtkNew<vtkCoordinate> coordinate;
    coordinate->SetCoordinateSystemToWorld();
    coordinate->SetValue(x, y, 0);
    const int* pixel = coordinate->GetComputedDisplayValue(view_.renderer());
    return {pixel[0], pixel[1]};
  }

  // The image of m/z 100 as a shown item.
  MzImageModel& addIonImage() {
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    MzImageModel& ion = *model_.getSpectraGroupModel().getMzImageModels().at(0);
    items_.push_back(std::make_unique<MzViewItem>(&ion, &model_, false));
    ion.setMzRange({MzImageModel::Interval(99, 101)});
    items_.back()->setVisible(true);
    return ion;
  }

  // A region item whose outline is the rectangle given, as the item manager makes it.
  RegionViewItem& addRegionItem(double x0, double y0, double x1, double y1, const char* colour) {
    auto storage = model_.getStorage();
    tavri::ms::PolygonSet outline;
    outline.addPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    auto region = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("R"), {0, 1, 3, 4}, outline);
    region->setColor(colour);
    regionModels_.push_back(std::make_unique<TemporaryRegionModel>("Region", &model_));
    auto item = std::make_unique<RegionViewItem>(regionModels_.back().get(), false, false, &model_);
    regionModels_.back()->setRegion(region);
    item->setVisible(true);
    auto& shown = *item;
    items_.push_back(std::move(item));
    return shown;
  }

  // Turns the region's filling images off in the stack view; how many there were.
  static int hideFillings(RegionViewItem& region) {
    int fillings = 0;
    for (const auto& prop : region.getProps(AbstractViewItem::STACK).props) {
      if (vtkImageActor::SafeDownCast(prop) == nullptr) continue;
      prop->VisibilityOff();
      ++fillings;
    }
    return fillings;
  }

  std::vector<std::array<double, 3>> clicks_;
  std::vector<std::array<double, 8>> rectangles_;
};
