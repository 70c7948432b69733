// The region tree over 10^3 regions (ten regions below the root, 99 below each) with ten
// text attribute columns: building the rows of the root region (aim: 300 ms), one search
// keystroke (aim: 100 ms) and "Check enabled sub regions" recursively from the root (aim: 1 s).
// The project is written once per process into a temporary folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiBenchProject.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"

namespace {

const int kRegionTreeBenchGroups = 10;
const int kRegionTreeBenchMembers = 99;
const int kRegionTreeBenchAttributes = 10;

struct RegionTreeBenchProject : tavri::bench::GuiBenchProject {
  tavri::ms::RegionPtr root;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes;
};

/// Region "Group <g>" holds "Region <g>.<m>"; attribute "Attribute <a>" gives each group the
/// value "v<(g + a) % 3>", which its members inherit.
RegionTreeBenchProject& regionTreeBenchProject() {
  return tavri::bench::guiBenchProject<RegionTreeBenchProject>("regions.tvl", 40, 25, [](RegionTreeBenchProject& made) {
    made.root = made.storage->getRootRegion();
    const auto groups = tavri::bench::addGuiBenchRegionGroups(made.root, kRegionTreeBenchGroups, kRegionTreeBenchMembers);
    for (int a = 0; a < kRegionTreeBenchAttributes; ++a) {
      auto attribute = made.storage->addAttributeRegion(tavri::ms::ObjectName("Attribute " + std::to_string(a)), 0);
      for (int g = 0; g < kRegionTreeBenchGroups; ++g) {
        attribute->setValueOfRegion(groups[static_cast<std::size_t>(g)],
                                    tavri::ms::createAttributeValue(tavri::ms::AttributeRegionValueType::STRING,
                                                                    "v" + std::to_string((g + a) % 3)));
      }
      made.attributes.push_back(attribute);
    }
  });
}

void RegionTreeSetRootRegion(benchmark::State& state) {
  auto& project = regionTreeBenchProject();
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<RegionTreeModel>();
    for (const auto& attribute : project.attributes) model->addAttributeColumn(attribute);
    state.ResumeTiming();
    model->setRootRegion(project.root);
    benchmark::DoNotOptimize(model->rowCount());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(RegionTreeSetRootRegion)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The widget as a panel holds it: the root region, then the attribute columns.
void regionTreeBenchShow(RegionTreeWidget& widget, RegionTreeBenchProject& project) {
  widget.setRootRegion(project.root);
  for (const auto& attribute : project.attributes) widget.getModel()->addAttributeColumn(attribute);
}

void RegionTreeWidgetSearchKeystroke(benchmark::State& state) {
  auto& project = regionTreeBenchProject();
  RegionTreeWidget widget;
  regionTreeBenchShow(widget, project);
  bool longer = false;
  for (auto _ : state) {
    widget.setSearchString(longer ? "region 1.2" : "region 1.");
    longer = !longer;
  }
}
BENCHMARK(RegionTreeWidgetSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void RegionTreeWidgetCheckSubRegionsRecursively(benchmark::State& state) {
  auto& project = regionTreeBenchProject();
  RegionTreeWidget widget;
  regionTreeBenchShow(widget, project);
  for (auto _ : state) {
    widget.checkFilteredSubRegions(tavri::ms::AbstractRegionPtr(project.root), true);
    state.PauseTiming();
    widget.uncheckAll();
    state.ResumeTiming();
  }
}
BENCHMARK(RegionTreeWidgetCheckSubRegionsRecursively)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
