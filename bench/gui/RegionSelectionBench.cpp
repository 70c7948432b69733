// The region section over 10^3 regions (ten groups below the root, 99 regions in each):
// selecting 100 of them in its tree, which the section hands to the preview list of the
// central model as one bulk change (aim: 300 ms). The selection alternates between two sets
// so that every round changes it; the counter "bulkChanges" is the preview list's bulk
// changes per round.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GuiBenchProject.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ModelControl/RegionControl.h"
#include "tavri/ms/Region.h"

namespace {

struct RegionSelectionBenchProject : tavri::bench::GuiBenchProject {
  std::vector<tavri::ms::RegionPtr> groups;
};

RegionSelectionBenchProject& regionSelectionBenchProject() {
  return tavri::bench::guiBenchProject<RegionSelectionBenchProject>(
      "selection.tvl", 40, 25, [](RegionSelectionBenchProject& made) {
        made.groups = tavri::bench::addGuiBenchRegionGroups(made.storage->getRootRegion(), 10, 99);
      });
}

void RegionSectionSelect100Of1000(benchmark::State& state) {
  auto& project = regionSelectionBenchProject();
  TavriLabModel model("Model", nullptr);
  model.setStorage(project.storage);
  RegionControl section;
  section.setRegionModelList(&model.getRegions());
  section.setPreviewRegionModelList(&model.getSelectedRegions());
  auto* tree = section.findChild<RegionTreeWidget*>("regionTreeWidget");
  // Ten regions of every group, the first ten or the next ten.
  std::vector<tavri::ms::AbstractRegionPtrList> sets(2);
  for (const auto& group : project.groups) {
    const auto members = group->getSubRegions();
    for (std::size_t m = 0; m < 10; ++m) {
      sets[0].push_back(members[m]);
      sets[1].push_back(members[10 + m]);
    }
  }
  int bulkChanges = 0;
  QObject::connect(&model.getSelectedRegions(), &ModelListBase::endBulkChangeSignal, [&] { ++bulkChanges; });
  std::size_t round = 0;
  for (auto _ : state) {
    tree->setSelected(sets[round % 2]);
    ++round;
  }
  if (model.getSelectedRegions().size() != 100) state.SkipWithError("the preview list does not hold the 100 regions");
  state.counters["bulkChanges"] = benchmark::Counter(bulkChanges, benchmark::Counter::kAvgIterations);
}
BENCHMARK(RegionSectionSelect100Of1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
