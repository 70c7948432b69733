// The class tabs of the analyses that compare classes, over 10^3 regions (ten groups below the
// root, 99 regions below each) in six classes, every group open: one check change, which gives
// every tab its new exclusion filter (aim: 100 ms); and "+", which copies the first tab's
// model, ties the new tree to it and opens its rows as the first tree has them (aim: 300 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QModelIndex>
#include <QTreeView>

#include "BenchApplication.h"
#include "GuiBenchProject.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ClassDataWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace {

constexpr int kClassTabsBenchClasses = 6;

struct ClassTabsBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::RegionPtr member;
};

ClassTabsBenchProject& classTabsBenchProject() {
  return tavri::bench::guiBenchProject<ClassTabsBenchProject>("class-tabs.tvl", 40, 25, [](ClassTabsBenchProject& made) {
    const auto groups = tavri::bench::addGuiBenchRegionGroups(made.storage->getRootRegion(), 10, 99);
    made.member = groups.front();
  });
}

// Six fixed classes over the project, every group open in the first tab (and so in all).
struct ClassTabsBenchWidget {
  explicit ClassTabsBenchWidget(bool plus) {
    tabs.setAddClassTabEnabled(plus);
    tabs.setNumberOfFixedClasses(kClassTabsBenchClasses);
    tabs.setRootRegion(classTabsBenchProject().storage->getRootRegion(), {});
    tabs.show();
    tabs.getClassWidget(0)->getTreeView()->expandToDepth(1);
    QCoreApplication::processEvents();
  }
  tavri::bench::BenchApplication application;
  ClassCreationTabWidget tabs{nullptr, nullptr};
};

void ClassTabsCheckChangeSixClasses(benchmark::State& state) {
  ClassTabsBenchWidget widget(false);
  RegionTreeModel& model = *widget.tabs.getClassWidget(0)->getRegionModel();
  const QModelIndex row = model.indexOfRegion(classTabsBenchProject().member);
  bool checked = false;
  for (auto _ : state) {
    checked = !checked;
    model.setData(row, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  state.counters["classes"] = widget.tabs.getNumberOfClasses();
}
BENCHMARK(ClassTabsCheckChangeSixClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void ClassTabsPlusSixClasses(benchmark::State& state) {
  ClassTabsBenchWidget widget(true);
  for (auto _ : state) {
    widget.tabs.setCurrentIndex(widget.tabs.count() - 1);
    state.PauseTiming();
    widget.tabs.onTabCloseRequest(widget.tabs.count() - 2);
    state.ResumeTiming();
  }
  state.counters["classes"] = widget.tabs.getNumberOfClasses();
}
BENCHMARK(ClassTabsPlusSixClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
