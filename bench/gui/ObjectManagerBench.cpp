// The side panel's object manager over a project of 10^4 m/z interval lists and 10^3 regions
// (ten regions below the root, 99 below each): filling it (aim with the global rebuild: 1 s), a
// global rebuild, the bold marks of 100 regions the views show (aim: 200 ms), 100 regions
// loaded into the views as one bulk change of the region list and 100 regions checked in its
// tree as one bulk change (aim: 300 ms), and deleting 200 checked objects (aim: 10 s).
// The project is written once per process into a temporary folder.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ObjectManager/ObjectManagerWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"

namespace {

const int kObjectManagerBenchObjects = 10000;
const int kObjectManagerBenchGroups = 10;
const int kObjectManagerBenchMembers = 99;

struct ObjectManagerBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::AbstractRegionPtrList regions;  // every region below the root
};

ObjectManagerBenchProject& objectManagerBenchProject() {
  return tavri::bench::guiBenchProject<ObjectManagerBenchProject>(
      "objects.tvl", 40, 25, [](ObjectManagerBenchProject& made) {
        const auto groups = tavri::bench::addGuiBenchRegionGroups(made.storage->getRootRegion(),
                                                                   kObjectManagerBenchGroups, kObjectManagerBenchMembers);
        for (const auto& group : groups) {
          made.regions.push_back(group);
          for (const auto& member : group->getSubRegions()) made.regions.push_back(member);
        }
        for (int i = 0; i < kObjectManagerBenchObjects; ++i) {
          const double mz = 100.0 + i * 0.01;
          made.storage->addMzRange({{mz, mz + 0.005}}, tavri::ms::ObjectName("Range " + std::to_string(i)));
        }
      });
}

/// The central model over the project, made once.
TavriLabModel& objectManagerBenchModel() {
  static const std::unique_ptr<TavriLabModel> model = [] {
    auto made = std::make_unique<TavriLabModel>("Model", nullptr);
    made->setStorage(objectManagerBenchProject().storage);
    return made;
  }();
  return *model;
}

/// Every tenth region of the 10^3.
tavri::ms::AbstractRegionPtrList objectManagerBenchHundredRegions() {
  const auto& all = objectManagerBenchProject().regions;
  tavri::ms::AbstractRegionPtrList picked;
  for (std::size_t i = 0; i < all.size() && picked.size() < 100; i += 10) picked.push_back(all[i]);
  return picked;
}

void objectManagerBenchLoadRegions(ModelList<RegionModel>& list, const tavri::ms::AbstractRegionPtrList& regions) {
  list.beginBulkChange();
  for (const auto& region : regions) list.add()->setRegion(region);
  list.endBulkChange();
}

// Shown, as the Objects tab is when the user works in it: a hidden manager leaves its region
// tree for its first show.
void objectManagerBenchShow(ObjectManagerWidget& widget) {
  widget.show();
  QApplication::processEvents();
}

void ObjectManagerFill(benchmark::State& state) {
  auto& model = objectManagerBenchModel();
  for (auto _ : state) {
    state.PauseTiming();
    auto widget = std::make_unique<ObjectManagerWidget>(nullptr);
    objectManagerBenchShow(*widget);
    state.ResumeTiming();
    widget->setModel(&model);
    state.PauseTiming();
    widget.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ObjectManagerFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void ObjectManagerGlobalRebuild(benchmark::State& state) {
  auto& model = objectManagerBenchModel();  // makes the application first
  ObjectManagerWidget widget(nullptr);
  objectManagerBenchShow(widget);
  widget.setModel(&model);
  for (auto _ : state) widget.onModelStorageUpdated("", "", TavriLabModel::GLOBAL);
}
BENCHMARK(ObjectManagerGlobalRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void ObjectManagerBoldMarks100Regions(benchmark::State& state) {
  auto& model = objectManagerBenchModel();
  ObjectManagerWidget widget(nullptr);
  objectManagerBenchShow(widget);
  widget.setModel(&model);
  objectManagerBenchLoadRegions(model.getRegions(), objectManagerBenchHundredRegions());
  for (auto _ : state) widget.buildBoldFilterForRegions();
  model.getRegions().clear();
}
BENCHMARK(ObjectManagerBoldMarks100Regions)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the region section does when the user loads 100 regions at once: the object manager
// marks them once, at the end of the bulk change.
void ObjectManagerLoad100RegionsInOneBulkChange(benchmark::State& state) {
  auto& model = objectManagerBenchModel();
  ObjectManagerWidget widget(nullptr);
  objectManagerBenchShow(widget);
  widget.setModel(&model);
  const auto regions = objectManagerBenchHundredRegions();
  for (auto _ : state) {
    objectManagerBenchLoadRegions(model.getRegions(), regions);
    state.PauseTiming();
    model.getRegions().clear();
    state.ResumeTiming();
  }
}
BENCHMARK(ObjectManagerLoad100RegionsInOneBulkChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void ObjectManagerCheck100Regions(benchmark::State& state) {
  auto& model = objectManagerBenchModel();  // makes the application first
  ObjectManagerWidget widget(nullptr);
  objectManagerBenchShow(widget);
  widget.setModel(&model);
  const auto regions = objectManagerBenchHundredRegions();
  for (auto _ : state) {
    widget.getRegionTreeWidget()->setChecked(regions);
    state.PauseTiming();
    widget.getRegionTreeWidget()->uncheckAll();
    state.ResumeTiming();
  }
}
BENCHMARK(ObjectManagerCheck100Regions)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Checks the list rows of the objects, as the user's clicks on their boxes do.
void objectManagerBenchCheck(ObjectManagerWidget& widget, const std::set<std::string>& ids) {
  QAbstractItemModel* model = widget.getObjectListWidget()->getActiveModel();
  for (int kind = 0; kind < model->rowCount(); ++kind) {
    const QModelIndex parent = model->index(kind, 0);
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex index = model->index(row, 0, parent);
      if (ids.count(index.data(ObjectIdRole).toString().toStdString()) != 0) {
        model->setData(index, Qt::Checked, Qt::CheckStateRole);
      }
    }
  }
}

void ObjectManagerDelete200(benchmark::State& state) {
  auto& project = objectManagerBenchProject();
  auto& model = objectManagerBenchModel();
  ObjectManagerWidget widget(nullptr);
  objectManagerBenchShow(widget);
  widget.setModel(&model);
  // Says Yes to the question as the user would.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->button(QMessageBox::Yes)->click();
    }
  });
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::set<std::string> ids;
    project.storage->setBulkChange(true);
    for (int i = 0; i < 200; ++i) {
      const double mz = 50.0 + i * 0.01;
      ids.insert(project.storage
                     ->addMzRange({{mz, mz + 0.005}},
                                  tavri::ms::ObjectName("Doomed " + std::to_string(round) + "." + std::to_string(i)))
                     ->getId());
    }
    project.storage->setBulkChange(false);
    objectManagerBenchCheck(widget, ids);
    answer.start(0);
    state.ResumeTiming();
    widget.on_deleteButton_clicked();
    state.PauseTiming();
    answer.stop();
    ++round;
    state.ResumeTiming();
  }
}
BENCHMARK(ObjectManagerDelete200)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

}  // namespace
