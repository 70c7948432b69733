// The correlation dialog over 10^3 regions (ten groups below the root, 99 regions below each,
// ten of the groups shown in the views): one check change in the image-region tree, a click on
// a group's check box, unchecks the reference regions, filters the reference tree to the
// regions inside the checked ones and marks the shown ones bold (aim: 100 ms).
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QStyle>
#include <QTest>

#include <memory>
#include <vector>

#include "GuiBenchProject.h"
#include "GuiBenchTasks.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ModuleCorrelation.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

namespace {

struct ModuleCorrelationBenchProject : tavri::bench::GuiBenchProject {
  std::vector<tavri::ms::RegionPtr> groups;
};

ModuleCorrelationBenchProject& moduleCorrelationBenchProject() {
  return tavri::bench::guiBenchProject<ModuleCorrelationBenchProject>(
      "correlation-regions.tvl", 40, 25, [](ModuleCorrelationBenchProject& made) {
        made.groups = tavri::bench::addGuiBenchRegionGroups(made.storage->getRootRegion(), 10, 99);
      });
}

void ModuleCorrelationImageRegionCheck1000Regions(benchmark::State& state) {
  auto& project = moduleCorrelationBenchProject();
  TavriLabModel model("Model", nullptr);
  model.setStorage(project.storage);
  model.getSpectraGroupModel().setSpectraGroup(project.storage->getSpectraGroups());
  for (const auto& group : project.groups) model.getRegions().add()->setRegion(group);
  // Shown regions compute their mean spectra in tasks of their own: they finish first.
  tavri::bench::waitForGuiTasks();
  ModuleCorrelation dialog(&model, nullptr);
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) {
    state.SkipWithError("the dialog did not show");
    return;
  }
  auto* tree = dialog.findChild<RegionTreeWidget*>("imageRegionTree");
  RegionTreeView& view = *tree->getTreeView();
  const QModelIndexList rows = view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, "Group 0", 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
  if (rows.isEmpty()) {
    state.SkipWithError("no row Group 0");
    return;
  }
  const QModelIndex row = rows.front();
  view.scrollTo(row);
  const QRect rect = view.visualRect(row);
  const int zone = view.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                   view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  const QPoint checkBox(rect.left() + zone / 2, rect.center().y());
  for (auto _ : state) {
    // Checks and unchecks in turn: each click is one check change.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, checkBox);
    QCoreApplication::processEvents();
  }
  state.counters["checked"] = static_cast<double>(tree->getCheckedRegions().size());
}
BENCHMARK(ModuleCorrelationImageRegionCheck1000Regions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
